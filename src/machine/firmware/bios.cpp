#include "machine/firmware/bios.h"

namespace zav::machine {
namespace {

constexpr uint8_t vector_number = 0x18;
constexpr uint16_t graphics_flags = 0x054C;  // bit 7: graphics display on
constexpr uint8_t graphics_on_bit = 0x80;

constexpr uint8_t first_kind_present = 0x40;  // AL bit 6 of the 0Bh answer
constexpr uint16_t first_kind_calls[] = {0xFF01, 0xFF02};
constexpr uint16_t second_kind_probe = 0x1800;
constexpr uint16_t second_kind_query = 0x1810;
constexpr uint16_t second_kind_signature = 0x5454;
constexpr uint16_t second_kind_calls[] = {0x180A, 0x180B};
constexpr uint8_t second_kind_ah7 = 0x80;

}  // namespace

Bios::Bios(Memory& memory, KeyboardBios& keyboard, BiosDisplay& display, Unmodelled& unmodelled)
    : memory_(memory), keyboard_(keyboard), display_(display), unmodelled_(unmodelled) {}

void Bios::install_line_extension(LineExtension kind, bool reports_ah7) {
  extension_ = kind;
  extension_ah7_ = reports_ah7;
  extension_calls_.clear();
}

// The stand-in extension sees the call first; true when it took it.
bool Bios::line_extension_call(Registers& regs) {
  extension_calls_.push_back(regs);
  const auto one_of = [&](const uint16_t (&calls)[2]) {
    return regs.ax == calls[0] || regs.ax == calls[1];
  };
  if (extension_ == LineExtension::first_kind) {
    if (regs.ah() == sense_crt_mode) {
      regs.set_al(first_kind_present);
      return true;
    }
    return one_of(first_kind_calls);
  }
  if (regs.ax == second_kind_probe && regs.bx == second_kind_signature) {
    regs.ax = regs.bx;
    return true;
  }
  if (regs.ax == second_kind_query) {
    regs.set_ah(extension_ah7_ ? second_kind_ah7 : 0);
    return true;
  }
  return one_of(second_kind_calls);
}

void Bios::call(Registers& regs) {
  if (extension_ != LineExtension::none && line_extension_call(regs)) return;
  switch (regs.ah()) {
    case key_group_state:
      regs.set_ah(keyboard_.group(regs.al()));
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
      const uint8_t flags = memory_.read8(0, graphics_flags);
      const auto new_flags =
          static_cast<uint8_t>(on ? flags | graphics_on_bit : flags & ~graphics_on_bit);
      memory_.write8(0, graphics_flags, new_flags);
      display_.set_graphics_display(on);
      return;
    }
    case graphics_display_area:
      // Bits 7-6 the area, bit 5 colour or monochrome (only colour is modelled), bit 4 the
      // page on show. The access page stays as it is.
      display_area_ = static_cast<uint8_t>(regs.ch() >> 6);
      display_.set_display_page((regs.ch() >> 4) & 1);
      return;
    case line_extension_first:
    case line_extension_second:
      // The 30-line extensions' own calls: with none installed, nothing answers, as on the
      // hardware.
      return;
    default:
      // Not modelled here: nothing answers.
      unmodelled_.note(Gap::call(vector_number, regs.ah()));
      return;
  }
}

}  // namespace zav::machine
