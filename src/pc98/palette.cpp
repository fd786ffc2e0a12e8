#include "pc98/palette.h"

#include "base/hardware.h"
#include "machine/bus.h"

namespace zav {

// Colours 1-7 are the PC-9801's own numbering (bit 0 blue, bit 1 red, bit 2 green) at full
// strength, 9-15 the same at 170, 8 is grey.
const Palette16 DefaultPalette = {{
    {0, 0, 0},       {0, 0, 255},     {255, 0, 0},     {255, 0, 255},
    {0, 255, 0},     {0, 255, 255},   {255, 255, 0},   {255, 255, 255},
    {119, 119, 119}, {0, 0, 170},     {170, 0, 0},     {170, 0, 170},
    {0, 170, 0},     {0, 170, 170},   {170, 170, 0},   {170, 170, 170},
}};

namespace {

constexpr int tone_black = 0;
constexpr int tone_stored = 100;
constexpr int tone_white = 200;

// The 4-bit level of a stored byte at a tone already limited to 0-200: towards black below
// 100, towards white above.
uint8_t tone_level(uint8_t stored, int tone) {
  const int c = stored >> 4;
  if (tone <= tone_stored) return static_cast<uint8_t>(c * tone / tone_stored);
  return static_cast<uint8_t>(15 - (15 - c) * (tone_white - tone) / tone_stored);
}

}  // namespace

void apply_palette(Pc98& pc98) {
  int tone = pc98.palette_tone;
  if (tone < tone_black) tone = tone_black;
  if (tone > tone_white) tone = tone_white;
  auto& m = pc98.bus;
  for (uint8_t n = 0; n < 16; ++n) {
    const Rgb& colour = pc98.current_palette[n];
    m.out(hw::palette_number, n);
    m.out(hw::palette_red, tone_level(colour.red, tone));
    m.out(hw::palette_green, tone_level(colour.green, tone));
    m.out(hw::palette_blue, tone_level(colour.blue, tone));
  }
}

void reset_palette(Pc98& pc98) {
  pc98.current_palette = DefaultPalette;
  auto& m = pc98.bus;
  // In 8-colour mode the four ports are the packed digital registers; these values show each
  // of the eight digital colours as itself.
  m.out(hw::mode_register_2, 0x00);
  m.out(hw::palette_blue, 0x04);
  m.out(hw::palette_red, 0x26);
  m.out(hw::palette_green, 0x15);
  m.out(hw::palette_number, 0x37);
  m.out(hw::mode_register_2, 0x01);  // 16 colours: the ports are the analogue palette now
  pc98.palette_tone = tone_stored;
  apply_palette(pc98);
}

}  // namespace zav
