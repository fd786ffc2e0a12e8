// Ports, the interrupt flag, the trace, and the interrupt dispatch.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "machine/chips/joystick_board.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

using Kind = TraceEvent::Kind;

TEST(Ports, NothingBehindAPortReadsFF) {
  Machine m;  // no sound board, no joystick board
  for (uint16_t port : {0x0000, 0x007C, 0x00A4, 0x00A8, 0x0188, 0x018A, 0xE3E0, 0xE5E2, 0xFFFF}) {
    EXPECT_EQ(m.in(port), 0xFF) << port;
  }
  m.out(0x1234, 0x56);  // taken by nobody, and harmless
}

TEST(Ports, TraceRecordsWritesAndInterruptsInOrderWithTheFlag) {
  Machine m;
  m.out(0x7C, 0x80);  // not traced yet
  m.set_trace(true);
  const bool previous = m.disable_interrupts();
  EXPECT_TRUE(previous);
  m.out(0x7C, 0xC0);
  m.restore_interrupts(previous);
  m.out(0x7E, 0xFF);
  Registers regs;
  regs.ax = 0x0E41;
  m.interrupt(0x10, regs);  // recorded even though nothing answers it
  m.out(0x1234, 0x01);
  const std::vector<TraceEvent> expected = {
      {Kind::port_write, 0x7C, 0xC0, false},
      {Kind::port_write, 0x7E, 0xFF, true},
      {Kind::interrupt, 0x10, 0x0E41, true},
      {Kind::port_write, 0x1234, 0x01, true},
  };
  EXPECT_EQ(m.trace(), expected);
  m.clear_trace();
  m.set_trace(false);
  m.out(0xA4, 0);
  EXPECT_TRUE(m.trace().empty());
}

TEST(Ports, InterruptFlag) {
  Machine m;
  EXPECT_TRUE(m.interrupts_enabled());
  EXPECT_TRUE(m.disable_interrupts());
  EXPECT_FALSE(m.disable_interrupts());
  m.restore_interrupts(false);
  EXPECT_FALSE(m.interrupts_enabled());
  m.enable_interrupts();
  EXPECT_TRUE(m.interrupts_enabled());
}

TEST(Interrupts, AVectorWithNothingBehindItSetsCarryAndKeepsRegisters) {
  for (uint8_t number : {0x10, 0x1A, 0x2F, 0x67}) {
    MachineOptions options;
    options.ems_pages = 0;  // no manager behind 67h
    Machine m(options);
    Registers regs;
    regs.ax = 0x1234;
    regs.bx = 0x5678;
    regs.ds = 0x9ABC;
    m.interrupt(number, regs);
    EXPECT_TRUE(regs.carry) << int(number);
    EXPECT_EQ(regs.ax, 0x1234);
    EXPECT_EQ(regs.bx, 0x5678);
    EXPECT_EQ(regs.ds, 0x9ABC);
  }
}

TEST(Machine, InstalledDevicesFollowTheOptions) {
  Machine plain;
  EXPECT_NE(plain.ems(), nullptr);
  EXPECT_EQ(plain.sound_board(), nullptr);
  EXPECT_EQ(plain.joystick_board(), nullptr);
  MachineOptions options;
  options.ems_pages = 0;
  options.sound_board = true;
  options.joystick_board_port = 0xE5E0;
  options.dos_kb = 2000;
  Machine full(options);
  EXPECT_EQ(full.ems(), nullptr);
  EXPECT_NE(full.sound_board(), nullptr);
  ASSERT_NE(full.joystick_board(), nullptr);
  EXPECT_EQ(full.joystick_board()->base(), 0xE5E0);
  EXPECT_EQ(full.options().dos_kb, 576u);
  options.joystick_board_port = 0xE4E0;
  EXPECT_THROW(Machine{options}, std::invalid_argument);
}

}  // namespace
}  // namespace zav::machine

namespace zav::machine {
namespace {

// What the model leaves out is counted; empty slots of boards that are not installed, and the
// firmware's calls that are modelled, are not.
TEST(Unmodelled, PortsAndCallsOutsideTheModelAreCounted) {
  Machine m;  // no sound board, no joystick board
  m.in(0xA0);
  m.in(0x188);
  m.in(0xE3E0);
  m.out(0xA4, 0);
  m.out(0xE5E0, 0x40);
  Registers regs;
  regs.set_ah(0x2A);
  m.interrupt(0x21, regs);
  regs = {};
  regs.set_ah(0x18);  // a 30-line extension's call, with none installed
  m.interrupt(0x18, regs);
  EXPECT_EQ(m.unmodelled().total(), 0u);

  m.in(0x7C);       // the charger's mode cannot be read back
  m.in(0x1234);
  m.out(0x0040, 1);  // a printer port
  regs = {};
  regs.set_ah(0x4C);
  m.interrupt(0x21, regs);
  regs = {};
  regs.set_ah(0x31);
  m.interrupt(0x18, regs);
  regs = {};
  m.interrupt(0x1A, regs);  // nothing behind this vector
  EXPECT_EQ(m.unmodelled().port_reads, 2u);
  EXPECT_EQ(m.unmodelled().port_writes, 1u);
  EXPECT_EQ(m.unmodelled().interrupts, 3u);
}

}  // namespace
}  // namespace zav::machine
