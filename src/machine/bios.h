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
  // AH of the calls that are modelled.
  enum Function : uint8_t {
    key_group_state = 0x04,
    sense_crt_mode = 0x0B,
    cursor_display_start = 0x11,
    cursor_display_stop = 0x12,
    graphics_start = 0x40,
    graphics_stop = 0x41,
    graphics_display_area = 0x42,
  };

  explicit Bios(Machine& machine);
  void call(Registers& regs);  // INT 18h
  bool cursor_shown() const { return cursor_shown_; }
  // CH bits 7-6 of the last 42h call: 1 upper half, 2 lower half, 3 all 400 lines.
  uint8_t display_area() const { return display_area_; }

 private:
  Machine& machine_;
  bool cursor_shown_ = true;
  uint8_t display_area_ = 3;
};

}  // namespace zav::machine
