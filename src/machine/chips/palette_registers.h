// The palette registers: port 6Ah (mode register 2) and ports A8h, AAh, ACh, AEh.
//
// 6Ah: 00h = 8-colour (digital) mode, 01h = 16-colour (analogue) mode; every other value sets a
// flag that does not concern the palette (EGC, plasma output ...) and changes nothing here.
// 16-colour mode: A8h = palette number (low 4 bits, no auto-increment), AAh = green, ACh = red,
// AEh = blue, each a 4-bit level for the current number.
// 8-colour mode: the same ports are the four packed digital registers, high nibble colour n,
// low nibble colour n + 4, value bits 0 B, 1 R, 2 G: A8h = colours 3/7, AAh = 1/5, ACh = 2/6,
// AEh = 0/4. The two palettes are kept apart; the mode chooses which one the ports reach and
// which one is on show.
// Power-on: 8-colour mode, every analogue level 0 and every digital colour 0, so the screen is
// black until the program sets its colours. The registers are write-only (reads give FFh).
// Not modelled: the 256-colour palette and reading the registers back.
#pragma once

#include <array>
#include <cstdint>

namespace zav::machine {

struct AnalogueLevel {
  uint8_t red = 0, green = 0, blue = 0;  // 0-15
  bool operator==(const AnalogueLevel&) const = default;
};

struct PaletteState {
  bool sixteen_colours = false;
  uint8_t number = 0;                       // A8h in 16-colour mode
  std::array<AnalogueLevel, 16> analogue{};
  std::array<uint8_t, 4> packed{};          // the digital registers A8h, AAh, ACh, AEh
};

class PaletteRegisters {
 public:
  void write_mode(uint8_t value);              // port 6Ah
  void write(uint16_t port, uint8_t value);    // ports A8h, AAh, ACh, AEh
  const PaletteState& state() const { return state_; }
  bool sixteen_colours() const { return state_.sixteen_colours; }
  // The digital colour (bit 0 B, 1 R, 2 G) that 8-colour mode shows for colour 0-7.
  uint8_t digital_colour(int colour) const;

 private:
  PaletteState state_;
};

}  // namespace zav::machine
