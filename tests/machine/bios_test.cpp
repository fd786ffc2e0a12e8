// BIOS interrupt 18h: graphics display, display area and page, cursor, and the calls that an
// unextended machine does not answer.
#include <gtest/gtest.h>

#include <vector>

#include "machine/firmware/bios.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

// Runs one call with the other registers at their defaults and returns the registers as the call
// left them.
Registers bios(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  m.interrupt(0x18, regs);
  return regs;
}

TEST(Bios, GraphicsStartAndStopKeepFlagBit7AndTheDisplayInStep) {
  Machine m;
  std::vector<bool> shown;
  // The hook records each switch, so the final comparison also catches a missing or doubled call.
  m.hooks().graphics_display = [&](bool on) { shown.push_back(on); };
  m.write8(0, 0x054C, 0x05);  // other bits of the byte stay
  bios(m, 0x4000);
  // Starting sets bit 7 only: 0x05 | 0x80 = 0x85.
  EXPECT_EQ(m.read8(0, 0x054C), 0x85);
  EXPECT_TRUE(m.graphics_display_on());
  bios(m, 0x4100);
  EXPECT_EQ(m.read8(0, 0x054C), 0x05);
  EXPECT_FALSE(m.graphics_display_on());
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST(Bios, DisplayAreaChoosesThePageOnShowButNotTheAccessPage) {
  Machine m;
  // The access page is set to 1 first, so that the later switch of the shown page to 0 would
  // reveal it if both moved together.
  m.out(0xA6, 1);
  // CH is 0xD0: its top two bits give display area 3 and bit 4 gives page 1. The 0x80 further down
  // gives area 2.
  bios(m, 0x4200, 0, 0xD000);  // 400 lines, colour, page 1
  EXPECT_EQ(m.display_page(), 1);
  EXPECT_EQ(m.bios().display_area(), 3);
  bios(m, 0x4200, 0, 0xC000);  // page 0
  EXPECT_EQ(m.display_page(), 0);
  EXPECT_EQ(m.access_page(), 1);
  bios(m, 0x4200, 0, 0x8000);  // lower half
  EXPECT_EQ(m.bios().display_area(), 2);
}

TEST(Bios, CursorDisplayStopAndStart) {
  Machine m;
  EXPECT_TRUE(m.bios().cursor_shown());
  bios(m, 0x1200);
  EXPECT_FALSE(m.bios().cursor_shown());
  bios(m, 0x1100);
  EXPECT_TRUE(m.bios().cursor_shown());
}

TEST(Bios, CrtModeReportsNoThirtyLineExtension) {
  Machine m;
  // AL goes in as 0xFF, so a result of 0 proves that the call wrote it.
  const Registers regs = bios(m, 0x0BFF, 0xC0A3);
  EXPECT_EQ(regs.al(), 0x00);
  EXPECT_EQ(regs.al() & 0x40, 0);
}

TEST(Bios, CallsThatAreNotModelledLeaveEveryRegisterAsItWas) {
  for (const uint16_t ax : {0x1800, 0x1810, 0x180A, 0x180B, 0xFF01, 0xFF02, 0x4D00}) {
    Machine m;
    // Filled by hand because the helper sets only AX, BX and CX. The values all differ, so a
    // swapped or overwritten register shows, and each call gets a new machine so that none depends
    // on an earlier one.
    Registers regs;
    regs.ax = ax;
    regs.bx = 0x5454;
    regs.cx = 0x1111;
    regs.dx = 0x2222;
    regs.es = 0x3333;
    regs.di = 0x4444;
    m.interrupt(0x18, regs);
    EXPECT_EQ(regs.ax, ax);
    EXPECT_EQ(regs.bx, 0x5454);
    EXPECT_EQ(regs.cx, 0x1111);
    EXPECT_EQ(regs.dx, 0x2222);
    EXPECT_EQ(regs.es, 0x3333);
    EXPECT_EQ(regs.di, 0x4444);
    EXPECT_FALSE(regs.carry);
  }
}

}  // namespace
}  // namespace zav::machine
