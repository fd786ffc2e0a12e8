// The BIOS calls that tests set the display up with, as the program does: the graphics display
// on or off (int 18h, 40h/41h) and the page on show (42h, all 400 lines).
#pragma once

#include "machine/machine.h"

namespace zav::machine::test {

inline void switch_graphics_display(Machine& m, bool on) {
  Registers regs;
  regs.set_ah(on ? 0x40 : 0x41);
  m.interrupt(0x18, regs);
}

inline void show_page(Machine& m, int page) {
  Registers regs;
  regs.set_ah(0x42);
  regs.set_ch(static_cast<uint8_t>(0xC0 | (page & 1) << 4));
  m.interrupt(0x18, regs);
}

}  // namespace zav::machine::test
