/*
 * Stores palette port writes as whole packed bytes or as 4-bit levels, depending on the mode in
 * force at the write, and splits the packed bytes only when a digital colour is asked for.
 */
#include "machine/chips/palette_registers.h"

#include <cstddef>

namespace zav::machine {
namespace {

// Which packed register holds colours n and n + 4 (n = 0-3), by the register's place in the
// order A8h, AAh, ACh, AEh.
constexpr std::array<std::size_t, 4> packed_register_of = {3, 1, 2, 0};

}  // namespace

void PaletteRegisters::write_mode(uint8_t value) {
  if (value == 0x00) state_.sixteen_colours = false;
  if (value == 0x01) state_.sixteen_colours = true;
}

void PaletteRegisters::write(uint16_t port, uint8_t value) {
  if (port < 0xA8 || port > 0xAE || (port & 1) != 0) return;
  const auto reg = static_cast<std::size_t>((port - 0xA8) / 2);
  if (!state_.sixteen_colours) {
    state_.packed[reg] = value;
    return;
  }
  const auto level = static_cast<uint8_t>(value & 0x0F);
  // The number is masked to 0-15 when stored, so this index stays in range.
  AnalogueLevel& entry = state_.analogue[state_.number];
  switch (port) {
    case 0xA8: state_.number = level; break;
    case 0xAA: entry.green = level; break;
    case 0xAC: entry.red = level; break;
    case 0xAE: entry.blue = level; break;
    default: break;
  }
}

uint8_t PaletteRegisters::digital_colour(int colour) const {
  // Colour 6: 6 & 3 = 2 picks ACh, and bit 2 being set picks its low nibble; a stored 5Ah gives Ah
  // & 7 = 2, red.
  const uint8_t packed = state_.packed[packed_register_of[static_cast<std::size_t>(colour & 3)]];
  return static_cast<uint8_t>(((colour & 4) != 0 ? packed : packed >> 4) & 7);
}

}  // namespace zav::machine
