#include "machine/bios.h"

#include "machine/keyboard_bios.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

constexpr uint16_t graphics_flags = 0x054C;  // bit 7: graphics display on
constexpr uint8_t graphics_on_bit = 0x80;

}  // namespace

Bios::Bios(Machine& machine) : machine_(machine) {}

void Bios::call(Registers& regs) {
  switch (regs.ah()) {
    case key_group_state:
      regs.set_ah(machine_.keyboard().group(regs.al()));
      return;
    case sense_crt_mode:
      // 25 lines of 80 columns, colour, and no 30-line extension to report in bit 6.
      regs.set_al(0x00);
      return;
    case cursor_display_start: cursor_shown_ = true; return;
    case cursor_display_stop: cursor_shown_ = false; return;
    case graphics_start:
    case graphics_stop: {
      const bool on = regs.ah() == graphics_start;
      const uint8_t flags = machine_.read8(0, graphics_flags);
      const auto new_flags =
          static_cast<uint8_t>(on ? flags | graphics_on_bit : flags & ~graphics_on_bit);
      machine_.write8(0, graphics_flags, new_flags);
      machine_.set_graphics_display(on);
      return;
    }
    case graphics_display_area:
      // Bits 7-6 the area, bit 5 colour or monochrome (only colour is modelled), bit 4 the
      // page on show. The access page stays as it is.
      display_area_ = static_cast<uint8_t>(regs.ch() >> 6);
      machine_.set_display_page((regs.ch() >> 4) & 1);
      return;
    default:
      // Not modelled here (the 30-line extensions among them): nothing answers.
      return;
  }
}

}  // namespace zav::machine
