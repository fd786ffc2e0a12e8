/*
 * Turns the four bit planes of the page on show into 32-bit pixels. A table built at compile time
 * spreads each plane byte over eight bytes, the palette is resolved once per call into sixteen
 * colours, and each group of eight pixels is then looked up by colour number. Nothing is kept
 * between calls, so the whole picture is converted again.
 */
#include "machine/scan_out.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace zav::machine {
namespace {

constexpr std::size_t bytes_per_line = scan_out_width / 8;

// For each plane byte, eight bytes of 0 or 1 in pixel order (bit 7 = first pixel at the lowest
// address), so that four planes combine into eight colour numbers with three shifts and ORs.
constexpr std::array<uint64_t, 256> make_spread() {
  std::array<uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (unsigned pixel = 0; pixel < 8; ++pixel) {
      const uint64_t bit = (b >> (7 - pixel)) & 1;
      // The result is later copied out bytewise, so pixel 0 must sit at the lowest address: 80h
      // gives 1 on a little-endian host, 1 << 56 on a big-endian one.
      const unsigned byte = std::endian::native == std::endian::little ? pixel : 7 - pixel;
      v |= bit << (8 * byte);
    }
    table[b] = v;
  }
  return table;
}

constexpr std::array<uint64_t, 256> spread = make_spread();

uint32_t rgb(unsigned red, unsigned green, unsigned blue) {
  return (red << 16) | (green << 8) | blue;
}

}  // namespace

std::array<uint32_t, 16> displayed_colours(const PaletteRegisters& palette) {
  std::array<uint32_t, 16> colours{};
  for (int n = 0; n < 16; ++n) {
    uint32_t c;
    if (palette.sixteen_colours()) {
      const AnalogueLevel& level = palette.state().analogue[static_cast<std::size_t>(n)];
      c = rgb(level.red * 17u, level.green * 17u, level.blue * 17u);
    } else {
      // Colours 8 to 15 therefore repeat 0 to 7. Bit 2 is green, bit 1 red, bit 0 blue: 6 gives
      // FFFF00h.
      const uint8_t d = palette.digital_colour(n & 7);  // the intensity bit is not shown
      c = rgb((d & 2) != 0 ? 255u : 0u, (d & 4) != 0 ? 255u : 0u, (d & 1) != 0 ? 255u : 0u);
    }
    colours[static_cast<std::size_t>(n)] = c;
  }
  return colours;
}

void scan_out(const GraphicsVram& vram, const PaletteRegisters& palette, bool display_on,
              std::span<uint32_t> pixels) {
  constexpr std::size_t count = static_cast<std::size_t>(scan_out_width) * scan_out_height;
  if (pixels.size() < count) return;
  if (!display_on) {
    std::fill_n(pixels.begin(), count, 0u);
    return;
  }
  const std::array<uint32_t, 16> colours = displayed_colours(palette);
  const int page = vram.display_page();
  const uint8_t* blue = vram.plane(page, 0);
  const uint8_t* red = vram.plane(page, 1);
  const uint8_t* green = vram.plane(page, 2);
  const uint8_t* intensity = vram.plane(page, 3);
  uint32_t* out = pixels.data();
  for (std::size_t i = 0; i < bytes_per_line * scan_out_height; ++i, out += 8) {
    // Each spread byte is 0 or 1, so shifts up to 3 never cross into a neighbour and a number
    // stays within 0 to 15. Blue and green set give 1 + 4 = 5.
    const uint64_t numbers = spread[blue[i]] | spread[red[i]] << 1 | spread[green[i]] << 2 |
                             spread[intensity[i]] << 3;
    uint8_t n[8];
    std::memcpy(n, &numbers, sizeof n);
    for (int p = 0; p < 8; ++p) out[p] = colours[n[p]];
  }
}

}  // namespace zav::machine
