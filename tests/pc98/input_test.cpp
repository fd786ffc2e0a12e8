/*
 * Covers keyboard and joystick reading, joystick detection, sound chip register access, keyboard
 * flushing and the key beep bit. detect_joystick stores in pc98.joystick which device was found,
 * and read_input uses that to add joystick bits to those of the keyboard in pc98.sticks. Sound
 * chip accesses wait for a busy chip but give up after a while and clear use_sound_board. Keys,
 * sticks and chip state are set on the simulated machine, and traces show the port writes and
 * whether interrupts were off.
 */
#include "pc98/input.h"

#include <initializer_list>

#include "machine/firmware/keyboard_bios.h"
#include "machine/chips/sound_board.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using test::call;
using test::out;
using Events = std::vector<machine::TraceEvent>;

// Keys held down together and what they must give. In stick1 the bits are 01h up, 02h down, 04h
// left, 08h right, 10h and 20h the triggers, 40h SHIFT and 80h Q. ESC is reported through the
// return value instead.
struct KeyCase {
  std::initializer_list<uint8_t> keys;
  uint16_t stick1;
  uint16_t esc;
};

TEST(Input, KeyboardDecodesTheStickTable) {
  // Bits of several keys are combined: keypad 7 is up and left, 1 + 4 = 05h, and with SHIFT (40h)
  // and Z (10h) it makes 55h.
  const KeyCase cases[] = {
      {{0x24}, 0x01, 0}, {{0x3A}, 0x01, 0}, {{0x43}, 0x01, 0},   // K, cursor up, keypad 8
      {{0x23}, 0x02, 0}, {{0x3D}, 0x02, 0}, {{0x4B}, 0x02, 0},   // J, cursor down, keypad 2
      {{0x22}, 0x04, 0}, {{0x3B}, 0x04, 0}, {{0x46}, 0x04, 0},   // H, cursor left, keypad 4
      {{0x25}, 0x08, 0}, {{0x3C}, 0x08, 0}, {{0x48}, 0x08, 0},   // L, cursor right, keypad 6
      {{0x42}, 0x05, 0}, {{0x44}, 0x09, 0},                      // keypad 7, 9
      {{0x4A}, 0x06, 0}, {{0x4C}, 0x0A, 0},                      // keypad 1, 3
      {{0x47}, 0x00, 0},                                         // keypad 5: no direction
      {{0x29}, 0x10, 0}, {{0x34}, 0x10, 0},                      // Z, SPACE
      {{0x2A}, 0x20, 0}, {{0x1C}, 0x20, 0},                      // X, RETURN
      {{0x70}, 0x40, 0}, {{0x10}, 0x80, 0}, {{0x70, 0x10}, 0xC0, 0},  // SHIFT, Q
      {{0x00}, 0x00, 1},                                         // ESC is no stick bit
      {{0x00, 0x42, 0x70, 0x29}, 0x55, 1},                       // ESC among other keys
      {{0x01, 0x1D, 0x62, 0x71}, 0x00, 0},                       // keys the stick ignores
      {{}, 0x00, 0},
  };
  for (const KeyCase& c : cases) {
    test::Rig rig;
    for (uint8_t key : c.keys) rig.m.key_down(key);
    // Every bit is set beforehand, which shows that read_input starts both sticks from zero.
    rig.pc98.sticks = {0xFF, 0xFF};
    EXPECT_EQ(read_input(rig.pc98), c.esc);
    EXPECT_EQ(rig.pc98.sticks.stick1, c.stick1);
    EXPECT_EQ(rig.pc98.sticks.stick2, 0);
    // The keyboard-only reading adds to stick1 and leaves stick2 as it was, so the odd value must
    // survive.
    rig.pc98.sticks = {0, 0x1234};
    EXPECT_EQ(read_keyboard_input(rig.pc98), c.esc);
    EXPECT_EQ(rig.pc98.sticks.stick1, c.stick1);
    EXPECT_EQ(rig.pc98.sticks.stick2, 0x1234);
  }
}

TEST(Input, KeyboardBitsPileUpBetweenTwoFullReadings) {
  test::Rig rig;
  rig.m.key_down(0x24);  // K: up
  read_input(rig.pc98);
  rig.m.key_up(0x24);
  rig.m.key_down(0x34);  // SPACE: trigger 1, pressed and released between two readings
  read_keyboard_input(rig.pc98);
  rig.m.key_up(0x34);
  // No key is down by now, but the keyboard-only reading does not clear anything: up (01h) and
  // trigger 1 (10h) remain as 11h until the next read_input starts afresh.
  read_keyboard_input(rig.pc98);
  EXPECT_EQ(rig.pc98.sticks.stick1, 0x11);
  read_input(rig.pc98);
  EXPECT_EQ(rig.pc98.sticks.stick1, 0x00);
}

// A board_port of 0 stands for no joystick board.
struct Hardware {
  bool sound_board;
  uint16_t board_port;
};

machine::MachineOptions with(Hardware hardware) {
  machine::MachineOptions options;
  options.sound_board = hardware.sound_board;
  options.joystick_board_port = hardware.board_port;
  return options;
}

TEST(Input, DetectJoystickByModeAndBoards) {
  struct Case {
    Hardware hardware;
    uint16_t mode;
    uint16_t result;
    uint16_t use_sound_board;
    uint16_t board_port;
  };
  // Result 0 is no joystick, 1 the sound board and 2 the joystick board. The joystick board wins
  // when both are fitted, and mode 2 does not fall back to the sound board.
  const Case cases[] = {
      {{false, 0}, 0, 0, 0, 0},           {{false, 0}, 1, 0, 0, 0},
      {{false, 0}, 2, 0, 0, 0},           {{false, 0}, 0xFFFF, 0, 0, 0},
      {{true, 0}, 0, 1, 1, 0},            {{true, 0}, 1, 1, 1, 0},
      {{true, 0}, 2, 0, 0, 0},
      {{false, 0xE3E0}, 0, 2, 0, 0xE3E0}, {{false, 0xE5E0}, 1, 2, 0, 0xE5E0},
      {{false, 0xE7E0}, 2, 2, 0, 0xE7E0}, {{true, 0xE5E0}, 0, 2, 0, 0xE5E0},
      {{true, 0xE7E0}, 1, 2, 0, 0xE7E0},  {{true, 0xE3E0}, 2, 2, 0, 0xE3E0},
  };
  for (const Case& c : cases) {
    test::Rig rig(with(c.hardware));
    // Leftover values make sure that both fields are written in every outcome, including when
    // nothing is found.
    rig.pc98.joystick = {7, 7};
    EXPECT_EQ(detect_joystick(rig.pc98, c.mode), c.result)
        << "sound " << c.hardware.sound_board << " board " << c.hardware.board_port << " mode "
        << c.mode;
    EXPECT_EQ(rig.pc98.joystick.use_sound_board, c.use_sound_board);
    EXPECT_EQ(rig.pc98.joystick.board_port, c.board_port);
  }
}

// The probe of each base port, then the chip's directions with interrupts off: the mixer bits
// stay, port A becomes an input and port B an output.
TEST(Input, DetectSetsTheSoundChipDirectionsWithInterruptsOff) {
  for (uint16_t mode : {0, 1}) {
    test::Rig rig(with({true, 0}));
    rig.m.out(0x188, 0x07);
    // Register 07h holds 55h beforehand. Keeping its low six mixer bits gives 15h, and setting bit
    // 7 while clearing bit 6 gives the 95h expected below.
    rig.m.out(0x18A, 0x55);
    rig.trace();
    EXPECT_EQ(detect_joystick(rig.pc98, mode), 1);
    // Port 188h selects the register and 18Ah takes the data. The register is selected twice, once
    // to read the old value and once to write the new one, and interrupts stay off for both so
    // that nothing can select another register in between.
    const Events expected{out(0xE3E0, 0x40),       out(0xE5E0, 0x40),       out(0xE7E0, 0x40),
                          out(0x188, 0x07, false), out(0x188, 0x07, false), out(0x18A, 0x95, false)};
    EXPECT_EQ(rig.events(), expected);
    EXPECT_EQ(rig.m.sound_board()->reg(0x07), 0x95);
    EXPECT_TRUE(rig.m.interrupts_enabled());
    // Two busy waits for each register access; mode 0 first probes the status port, and a
    // ready chip answers the first probe. Mode 1 goes straight to register 07h.
    EXPECT_EQ(rig.m.sound_board()->status_reads(), mode == 0 ? 5u : 4u) << "mode " << mode;
  }
}

// A sound chip that never leaves busy gives up the waits and counts as no board, in every
// mode that reaches it; without a board at all, mode 1 gives up the same way.
TEST(Input, StuckSoundChipCountsAsNoBoard) {
  for (uint16_t mode : {0, 1}) {
    test::Rig rig(with({true, 0}));
    rig.m.sound_board()->set_stuck_busy(true);
    EXPECT_EQ(detect_joystick(rig.pc98, mode), 0);
    EXPECT_EQ(rig.pc98.joystick.use_sound_board, 0);
    EXPECT_TRUE(rig.m.interrupts_enabled());
    EXPECT_EQ(read_input(rig.pc98), 0);
  }
  test::Rig rig;
  rig.trace();
  EXPECT_EQ(detect_joystick(rig.pc98, 1), 0);
  // The chip access gives up before any data is written, so port 18Ah must not appear.
  for (const auto& e : rig.events()) EXPECT_NE(e.number, 0x18A);
}

TEST(Input, ChipThatStopsAnsweringIsDroppedByReadInput) {
  test::Rig rig(with({true, 0}));
  ASSERT_EQ(detect_joystick(rig.pc98, 0), 1);
  rig.m.sound_board()->set_stuck_busy(true);
  // Joystick up is held as well as the L key. Only 08h may come back, because the stuck chip
  // cannot be read and the keyboard result must not be lost with it.
  rig.m.set_joystick(0, 0x01);
  rig.m.key_down(0x25);
  EXPECT_EQ(read_input(rig.pc98), 0);
  EXPECT_EQ(rig.pc98.sticks.stick1, 0x08);
  EXPECT_EQ(rig.pc98.joystick.use_sound_board, 0);
  EXPECT_TRUE(rig.m.interrupts_enabled());
}

TEST(Input, SoundRegisterAccessGivesUpOnAStuckChip) {
  test::Rig rig(with({true, 0}));
  rig.pc98.joystick.use_sound_board = 1;
  rig.m.sound_board()->set_stuck_busy(true);
  // FFh is returned when the wait runs out. A register may hold that value too, so the cleared
  // use_sound_board is what tells a failure apart.
  EXPECT_EQ(sound_register_read(rig.pc98, 0x07), 0xFF);
  EXPECT_EQ(rig.pc98.joystick.use_sound_board, 0);
  rig.pc98.joystick.use_sound_board = 1;
  sound_register_write(rig.pc98, 0x07, 0x12);
  EXPECT_EQ(rig.pc98.joystick.use_sound_board, 0);
  rig.m.sound_board()->set_stuck_busy(false);
  // The flag is 0 here after the failed write, yet the access works: the register functions do not
  // depend on it.
  sound_register_write(rig.pc98, 0x07, 0x12);
  EXPECT_EQ(sound_register_read(rig.pc98, 0x07), 0x12);
}

TEST(Input, ReadInputReadsTheSoundBoardJoysticksWithInterruptsOff) {
  test::Rig rig(with({true, 0}));
  ASSERT_EQ(detect_joystick(rig.pc98, 0), 1);
  rig.m.set_joystick(0, 0x11);
  rig.m.set_joystick(1, 0x2A);
  rig.m.key_down(0x70);
  rig.trace();
  EXPECT_EQ(read_input(rig.pc98), 0);
  // Joystick bits 11h and SHIFT (40h) are combined into 51h. The second stick gets no keyboard
  // bits.
  EXPECT_EQ(rig.pc98.sticks.stick1, 0x51);
  EXPECT_EQ(rig.pc98.sticks.stick2, 0x2A);
  // For each joystick, register 0Fh is written to select it (80h, then C0h) and register 0Eh is
  // then selected for reading. Port reads do not appear in the trace.
  const Events expected{out(0x188, 0x0F, false), out(0x18A, 0x80, false), out(0x188, 0x0E, false),
                        out(0x188, 0x0F, false), out(0x18A, 0xC0, false), out(0x188, 0x0E, false)};
  EXPECT_EQ(rig.events(), expected);
  EXPECT_TRUE(rig.m.interrupts_enabled());
}

TEST(Input, ReadInputReadsTheJoystickBoard) {
  test::Rig rig(with({false, 0xE5E0}));
  ASSERT_EQ(detect_joystick(rig.pc98, 0), 2);
  rig.m.set_joystick(0, 0x24);
  rig.m.set_joystick(1, 0x13);
  rig.trace();
  EXPECT_EQ(read_input(rig.pc98), 0);
  EXPECT_EQ(rig.pc98.sticks.stick1, 0x24);
  EXPECT_EQ(rig.pc98.sticks.stick2, 0x13);
  EXPECT_EQ(rig.events(), (Events{out(0xE5E0, 0x30), out(0xE5E0, 0x30)}));
  // The keyboard alone never reads the joysticks.
  rig.m.clear_trace();
  rig.pc98.sticks = {};
  read_keyboard_input(rig.pc98);
  EXPECT_EQ(rig.pc98.sticks.stick1, 0);
  EXPECT_TRUE(rig.events().empty());
}

TEST(Input, NoJoystickLeavesTheSecondStickEmpty) {
  test::Rig rig;
  EXPECT_EQ(detect_joystick(rig.pc98, 0), 0);
  rig.m.set_joystick(1, 0x3F);
  // The stale value must be cleared even though no device is read; the held second joystick must
  // not show up either.
  rig.pc98.sticks.stick2 = 0x77;
  read_input(rig.pc98);
  EXPECT_EQ(rig.pc98.sticks.stick2, 0);
}

TEST(Input, FlushEmptiesTheKeyboardBuffer) {
  test::Rig rig;
  for (uint16_t key : {0x1E61, 0x3062, 0x1C0D}) rig.m.type_key(key);
  ASSERT_EQ(rig.m.keyboard().buffered(), 3u);
  rig.trace();
  flush_keyboard(rig.pc98);
  EXPECT_EQ(rig.m.keyboard().buffered(), 0u);
  // DOS function 0Ch empties the buffer, and AL = 0 asks for no input function afterwards, so the
  // call does not wait for a key.
  EXPECT_EQ(rig.events(), (Events{call(0x21, 0x0C00)}));
}

TEST(Input, KeyBeepBitKeepsTheOtherFlagBits) {
  // The bit is set or cleared whatever it was before: FFh is unchanged by muting and becomes DFh
  // on unmuting, so the earlier setting is not brought back.
  for (uint8_t before : {0x00, 0x5A, 0xDF, 0xFF}) {
    test::Rig rig;
    rig.m.write8(0, 0x0500, before);
    mute_key_beep(rig.pc98);
    EXPECT_EQ(rig.m.read8(0, 0x0500), before | 0x20);
    unmute_key_beep(rig.pc98);
    EXPECT_EQ(rig.m.read8(0, 0x0500), before & ~0x20);
  }
}

TEST(Input, MutedBeepSilencesAFullBuffer) {
  test::Rig rig;
  mute_key_beep(rig.pc98);
  // Three keys more than the buffer holds, so overflow happens while the beep is muted. The buffer
  // stays full, and a single further key after unmuting is enough for one beep.
  for (std::size_t i = 0; i < machine::KeyboardBios::buffer_capacity + 3; ++i) rig.m.type_key(0x1E61);
  EXPECT_EQ(rig.m.keyboard().beeps(), 0);
  unmute_key_beep(rig.pc98);
  rig.m.type_key(0x1E61);
  EXPECT_EQ(rig.m.keyboard().beeps(), 1);
}

}  // namespace
}  // namespace zav
