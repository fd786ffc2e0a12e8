#include "direct/landscape_64.h"

#include <cstring>

namespace zav::bench {
namespace {

// Sides of the landscape patterns by column value: 0-3 16, 4-7 24, 8-11 32, 12-15 48, 16-19 64.
constexpr std::array<int, 5> sides{16, 24, 32, 48, 64};
constexpr std::size_t plane_bytes = 32000;
constexpr std::size_t slack = 16;  // a whole word may be loaded at the end of the last line

inline uint64_t load_be(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

inline void store_be(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

DirectLandscape::DirectLandscape() {
  for (int value = 0; value < 20; ++value) {
    Pattern& p = patterns_[static_cast<std::size_t>(value)];
    p.h = sides[static_cast<std::size_t>(value / 4)];
    p.w = p.h / 8;
    p.rows.resize(static_cast<std::size_t>(5 * p.h));
    uint32_t seed = 12345u + static_cast<uint32_t>(value);
    for (auto& row : p.rows) {
      uint64_t v = 0;
      for (int b = 0; b < p.w; ++b) {
        seed = seed * 1103515245u + 12345u;
        v |= uint64_t{static_cast<uint8_t>(seed >> 16)} << (56 - 8 * b);
      }
      row = v;
    }
  }
  for (auto& plane : vram_) plane.assign(plane_bytes + slack, 0);
}

void DirectLandscape::draw(int x, int y, const Pattern& p) {
  const int s = x & 7;
  for (int l = 0; l < p.h; ++l) {
    const std::size_t o = static_cast<std::size_t>(80 * (y + l) + x / 8);
    if (o + static_cast<std::size_t>(p.w) >= plane_bytes) break;
    const uint64_t* row = p.rows.data() + 5 * l;
    // Up to 64 pixels shifted by s: the first eight bytes in one word, a ninth byte for what
    // a 64-pixel row pushes past them.
    const bool ninth = p.w == 8 && s != 0;
    const uint64_t mask = row[0] >> s;
    const uint64_t mask_rest = ninth ? row[0] << (64 - s) : 0;
    for (std::size_t k = 0; k < 4; ++k) {
      uint8_t* at = vram_[k].data() + o;
      store_be(at, (load_be(at) & ~mask) | (row[k + 1] >> s));
      if (ninth) {
        const uint64_t rest = row[k + 1] << (64 - s);
        at[8] = static_cast<uint8_t>((at[8] & ~(mask_rest >> 56)) | (rest >> 56));
      }
    }
  }
}

int DirectLandscape::frame() {
  int draws = 0;
  for (int i = 0; i < layer_count; ++i) {
    const LayerRow& layer = LayerTable[static_cast<std::size_t>(i)];
    auto& offset = scroll_[static_cast<std::size_t>(i)];
    for (int j = 0; j < layer.columns; ++j) {
      const auto value = static_cast<int16_t>(i < 8 ? 2 * i + j % 4 : 16 + j % 4);
      draw(offset + j * layer.width, column_top(i, value), patterns_[static_cast<std::size_t>(value)]);
      ++draws;
    }
    offset = static_cast<int16_t>((offset + layer.speed) % layer.width);
  }
  return draws;
}

}  // namespace zav::bench
