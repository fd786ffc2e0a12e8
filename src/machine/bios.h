// BIOS interrupt 18h: keyboard state (04h), graphics display on/off (40h/41h, 0000:054Ch bit 7),
// display area and shown page (42h), text cursor display (11h/12h), CRT mode (0Bh). Functions
// that are not modelled leave the registers as they were, as on a machine that lacks them (the
// 30-line text extensions answer nothing here).
#pragma once

#include <cstdint>

#include "machine/registers.h"

namespace zav::machine {

class Machine;

class Bios {
 public:
  explicit Bios(Machine& machine);
  void call(Registers& regs);  // INT 18h
  bool cursor_shown() const { return cursor_shown_; }

 private:
  Machine& machine_;
  bool cursor_shown_ = true;
};

}  // namespace zav::machine
