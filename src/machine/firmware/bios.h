// BIOS interrupt 18h: keyboard state (04h), graphics display on/off (40h/41h, 0000:054Ch bit 7),
// display area and shown page (42h), text cursor display (11h/12h), CRT mode (0Bh). Functions
// that are not modelled leave the registers as they were, as on a machine that lacks them.
//
// Resident 30-line text extensions hook this interrupt on some machines. None is installed by
// default; a test may put in a stand-in for one of the two known kinds, which sees every call
// first, records it, answers its own and passes the rest on (what a real one does with the calls
// it takes is its own affair):
//   first kind   AH = 0Bh answers with AL bit 6 set; takes AX = FF01h and FF02h
//   second kind  AX = 1800h with BX = 5454h answers AX = BX; AX = 1810h answers with AH bit 7
//                as chosen; takes AX = 180Ah and 180Bh
// Not modelled: the rest of interrupt 18h (keyboard reads, text and CRT set-up, light pen,
// printer ...); such a call is counted and named (see unmodelled.h) and nothing answers.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/bus.h"
#include "machine/firmware/keyboard_bios.h"
#include "machine/memory.h"
#include "machine/unmodelled.h"

namespace zav::machine {

// What the BIOS sets on the display itself, as its 40h/41h/42h calls do on the hardware: the
// graphics display on or off, and the page on show (no port write that the program made).
class BiosDisplay {
 public:
  virtual void set_graphics_display(bool on) = 0;
  virtual void set_display_page(int page) = 0;

 protected:
  BiosDisplay() = default;
  ~BiosDisplay() = default;
  BiosDisplay(const BiosDisplay&) = default;
  BiosDisplay& operator=(const BiosDisplay&) = default;
};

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
    line_extension_second = 0x18,  // the second kind of 30-line extension (AX = 18xxh)
    line_extension_first = 0xFF,   // the first kind's AX = FF01h and FF02h
  };

  enum class LineExtension : uint8_t { none, first_kind, second_kind };

  Bios(Memory& memory, KeyboardBios& keyboard, BiosDisplay& display, Unmodelled& unmodelled);
  void call(Registers& regs);  // INT 18h
  // Test stand-in: a 30-line text extension of the given kind; `reports_ah7` is the AH bit 7 of
  // the second kind's 1810h answer.
  void install_line_extension(LineExtension kind, bool reports_ah7 = false);
  // The registers of every call that the stand-in saw, as they arrived.
  const std::vector<Registers>& line_extension_calls() const { return extension_calls_; }
  bool cursor_shown() const { return cursor_shown_; }
  // CH bits 7-6 of the last 42h call: 1 upper half, 2 lower half, 3 all 400 lines.
  uint8_t display_area() const { return display_area_; }

 private:
  bool line_extension_call(Registers& regs);

  Memory& memory_;
  KeyboardBios& keyboard_;
  BiosDisplay& display_;
  Unmodelled& unmodelled_;
  LineExtension extension_ = LineExtension::none;
  bool extension_ah7_ = false;
  std::vector<Registers> extension_calls_;
  bool cursor_shown_ = true;
  uint8_t display_area_ = 3;
};

}  // namespace zav::machine
