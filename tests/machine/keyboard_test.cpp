// The key-state table, the keyboard buffer with its beep, and the BIOS call that reads a group.
#include <gtest/gtest.h>

#include <vector>

#include "machine/firmware/keyboard_bios.h"
#include "machine/machine.h"
#include "plain_memory.h"

namespace zav::machine {
namespace {

// Eight codes share one byte: the address is 0x052A + code / 8 and the bit is 1 << (code % 8).
// Code 0x43 gives 0x052A + 8 = 0x0532 and bit 3, which is 0x08.
struct KeyPlace {
  uint8_t code;
  uint16_t address;
  uint8_t bit;
};

TEST(KeyboardBios, KeysSetAndClearTheirOwnBitOfTheTable) {
  const std::vector<KeyPlace> places = {
      {0x00, 0x052A, 0x01},  // ESC
      {0x1C, 0x052D, 0x10},  // RETURN
      {0x34, 0x0530, 0x10},  // SPACE
      {0x43, 0x0532, 0x08},  // keypad 8
      {0x70, 0x0538, 0x01},  // SHIFT
      {0x7F, 0x0539, 0x80},  // the last code of the table
  };
  for (const KeyPlace& p : places) {
    // A new machine for each place, so the whole byte can be compared and not just the one bit.
    Machine m;
    m.key_down(p.code);
    EXPECT_EQ(m.read8(0, p.address), p.bit) << int{p.code};
    EXPECT_TRUE(m.keyboard().key_held(p.code));
    m.key_up(p.code);
    EXPECT_EQ(m.read8(0, p.address), 0) << int{p.code};
  }
}

TEST(KeyboardBios, ReleasingOneKeyLeavesItsNeighboursHeld) {
  Machine m;
  m.key_down(0x22);  // H
  m.key_down(0x23);  // J
  m.key_down(0x25);  // L
  m.key_up(0x23);
  // Codes 0x22 to 0x25 all fall in byte 0x052A + 4; bits 2 and 5 stay while bit 3 is cleared
  // alone.
  EXPECT_EQ(m.read8(0, 0x052E), 0x04 | 0x20);
}

TEST(KeyboardBios, ShiftKeysAreMirroredInTheShiftState) {
  Machine m;
  m.key_down(0x70);  // SHIFT
  m.key_down(0x74);  // CTRL
  EXPECT_EQ(m.read8(0, 0x053A), 0x11);
  m.key_up(0x70);
  EXPECT_EQ(m.read8(0, 0x053A), 0x10);
}

TEST(KeyboardBios, CodesOutsideTheTableTouchNothing) {
  Machine m;
  // The 512 bytes from 0x0400 take in the table and the shift state. Unchecked, code 0x80 would
  // land on 0x053A, the shift state just behind the table.
  std::vector<uint8_t> before(0x200);
  m.read_block(0, 0x0400, before);
  m.key_down(0x80);
  m.key_down(0xFF);
  std::vector<uint8_t> after(0x200);
  m.read_block(0, 0x0400, after);
  EXPECT_EQ(before, after);
}

TEST(KeyboardBios, Int18Function04ReadsOneGroupOfTheTable) {
  Machine m;
  m.key_down(0x1C);  // RETURN: group 3, bit 4
  m.key_down(0x1D);  // A: group 3, bit 5
  Registers regs;
  regs.ax = 0x0403;
  m.interrupt(0x18, regs);
  EXPECT_EQ(regs.ah(), 0x30);
  EXPECT_EQ(regs.al(), 0x03);
  regs.ax = 0x0400;
  m.interrupt(0x18, regs);
  EXPECT_EQ(regs.ah(), 0x00);
}

TEST(KeyboardBios, BufferKeepsSixteenKeysInOrderAndBeepsForTheRest) {
  Machine m;
  // Eighteen keys are two too many. The late ones are dropped, so the first key typed is still the
  // first one popped.
  for (uint16_t k = 0; k < 18; ++k) m.type_key(static_cast<uint16_t>(0x1E00 + 'a' + k));
  KeyboardBios& kb = m.keyboard();
  EXPECT_EQ(kb.buffered(), 16u);
  EXPECT_EQ(kb.beeps(), 2);
  uint16_t key = 0;
  ASSERT_TRUE(kb.pop(key));
  EXPECT_EQ(key, 0x1E00 + 'a');
  EXPECT_EQ(kb.buffered(), 15u);
}

TEST(KeyboardBios, FlagBit5SilencesTheFullBufferBeep) {
  Machine m;
  m.write8(0, 0x0500, 0x20);
  // Four of the twenty keys are refused here, without a beep.
  for (int k = 0; k < 20; ++k) m.type_key('x');
  EXPECT_EQ(m.keyboard().beeps(), 0);
  EXPECT_EQ(m.keyboard().buffered(), 16u);
}

// Given a plain memory, the keyboard BIOS keeps its state in the BIOS work area and writes no
// other byte: the flag byte, the key-state table and the shift state.
TEST(KeyboardBios, OnAPlainMemoryWritesOnlyItsWorkAreaBytes) {
  test::PlainMemory memory(0xAA);
  KeyboardBios kb(memory);
  std::vector<uint32_t> work_bytes{0x0500};
  for (uint32_t a = 0x052A; a <= 0x053A; ++a) work_bytes.push_back(a);
  EXPECT_EQ(memory.written(), work_bytes);
  EXPECT_EQ(memory.read8(0, 0x0538), 0x00);

  memory.forget_writes();
  kb.key_down(0x74);  // CTRL
  EXPECT_EQ(memory.read8(0, 0x0538), 0x10);
  EXPECT_EQ(memory.read8(0, 0x053A), 0x10);
  EXPECT_EQ(memory.written(), (std::vector<uint32_t>{0x0538, 0x053A}));
  memory.write8(0, 0x0500, 0x20);  // the flag byte is read where it lies
  for (int k = 0; k < 17; ++k) kb.type_key('x');
  EXPECT_EQ(kb.beeps(), 0);
}

}  // namespace
}  // namespace zav::machine
