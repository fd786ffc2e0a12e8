// The sound board's chip registers and joystick port, and the joystick board.
#include <gtest/gtest.h>

#include "machine/chips/joystick_board.h"
#include "machine/machine.h"
#include "machine/chips/sound_board.h"

namespace zav::machine {
namespace {

uint8_t read_register(Machine& m, uint8_t reg) {
  m.out(0x188, reg);
  return m.in(0x18A);
}

void write_register(Machine& m, uint8_t reg, uint8_t value) {
  m.out(0x188, reg);
  m.out(0x18A, value);
}

TEST(SoundBoard, ReadyRegistersAndAStuckChip) {
  MachineOptions options;
  options.sound_board = true;
  Machine m(options);
  EXPECT_EQ(m.in(0x188), 0x00);  // not busy
  EXPECT_EQ(read_register(m, 0x07), 0xBF);
  write_register(m, 0x03, 0x5A);
  EXPECT_EQ(read_register(m, 0x03), 0x5A);
  EXPECT_EQ(m.sound_board()->reg(0x03), 0x5A);
  write_register(m, 0x28, 0x11);  // an FM register: not kept
  EXPECT_EQ(read_register(m, 0x28), 0xFF);
  m.sound_board()->set_stuck_busy(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.in(0x188) & 0x80, 0x80);
}

TEST(SoundBoard, PortAShowsTheJoystickThatPortBSelects) {
  MachineOptions options;
  options.sound_board = true;
  Machine m(options);
  m.set_joystick(0, 0x11);  // up, trigger 1
  m.set_joystick(1, 0x2C);  // left, right, trigger 2
  write_register(m, 0x07, (0xBF & 0x3F) | 0x80);  // port A input, port B output
  write_register(m, 0x0F, 0x80);
  EXPECT_EQ(read_register(m, 0x0E), 0xC0 | (~0x11 & 0x3F));
  write_register(m, 0x0F, 0xC0);
  EXPECT_EQ(read_register(m, 0x0E), 0xC0 | (~0x2C & 0x3F));
  m.set_joystick(1, 0);
  EXPECT_EQ(read_register(m, 0x0E), 0xFF);
  // With port A an output, 0Eh reads back what was written to it.
  write_register(m, 0x07, 0xC0);
  write_register(m, 0x0E, 0x12);
  EXPECT_EQ(read_register(m, 0x0E), 0x12);
}

TEST(JoystickBoard, AnswersTheDetectionSequenceOnItsOwnPortOnly) {
  MachineOptions options;
  options.joystick_board_port = 0xE5E0;
  Machine m(options);
  m.out(0xE5E0, 0x40);
  EXPECT_EQ(m.in(0xE5E0) & 0x80, 0x80);
  EXPECT_EQ(m.in(0xE5E2) & 0x80, 0x00);
  m.out(0xE5E0, 0x80);
  EXPECT_EQ(m.in(0xE5E0) & 0x80, 0x00);
  EXPECT_EQ(m.in(0xE5E2) & 0x80, 0x80);
  for (const uint16_t other : {0xE3E0, 0xE3E2, 0xE7E0, 0xE7E2}) {
    m.out(other, 0x40);
    EXPECT_EQ(m.in(other), 0xFF) << other;
  }
}

TEST(JoystickBoard, LinesAreActiveLowWithBit6Set) {
  JoystickBoard board(0xE3E0);
  board.set_joystick(0, 0x05);  // up, left
  board.set_joystick(1, 0x30);  // both triggers
  board.write(0xE3E0, 0x30);
  EXPECT_EQ(board.read(0xE3E0), 0x40 | (~0x05 & 0x3F));
  EXPECT_EQ(board.read(0xE3E2), 0x40 | (~0x30 & 0x3F));
  board.set_joystick(2, 0x3F);  // no such stick
  EXPECT_EQ(board.read(0xE3E2), 0x40 | (~0x30 & 0x3F));
}

}  // namespace
}  // namespace zav::machine
