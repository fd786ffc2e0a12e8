#include "direct/landscape_64.h"

#include <algorithm>
#include <cstring>

namespace zav::bench {
namespace {

constexpr std::size_t plane_bytes = 32000;
constexpr std::size_t sky_bytes = 224 * 80;  // lines 0 to 223
constexpr std::size_t strip_bytes = 8;       // the clock's strip: bytes 0 to 7 of every line
// The plane window reaches 32 KB: rows below line 399 land past the screen, as on the machine.
constexpr std::size_t window_bytes = 0x8000;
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

DirectLandscape::DirectLandscape(const std::array<PatternPlanes, 20>& patterns) {
  for (std::size_t value = 0; value < patterns.size(); ++value) {
    const PatternPlanes& in = patterns[value];
    Pattern& p = patterns_[value];
    p.w = in.w;
    p.h = in.h;
    p.rows.resize(static_cast<std::size_t>(5 * p.h));
    const std::size_t plane = static_cast<std::size_t>(in.w * in.h);
    for (int l = 0; l < p.h; ++l) {
      for (std::size_t k = 0; k < 5; ++k) {
        uint64_t v = 0;
        for (int b = 0; b < p.w; ++b) {
          v |= uint64_t{in.planes[k * plane + static_cast<std::size_t>(l * in.w + b)]}
               << (56 - 8 * b);
        }
        p.rows[static_cast<std::size_t>(5 * l) + k] = v;
      }
    }
  }
  for (auto& page : vram_) {
    for (auto& plane : page) plane.assign(window_bytes + slack, 0);
  }
}

void DirectLandscape::draw(int x, int y, const Pattern& p) {
  // Every pointer and bound in locals: a byte store may alias anything reached through a
  // member, and the compiler would load the page, the plane pointers and the pattern again
  // after each one.
  auto& page = vram_[static_cast<std::size_t>(page_)];
  uint8_t* const planes[4] = {page[0].data(), page[1].data(), page[2].data(), page[3].data()};
  const uint64_t* row = p.rows.data();
  const int w = p.w;
  const int s = x & 7;
  // Up to 64 pixels shifted by s: the first eight bytes in one word, a ninth byte for what
  // a 64-pixel row pushes past them.
  const bool ninth = w == 8 && s != 0;
  std::size_t o = static_cast<std::size_t>(80 * y + x / 8);
  // The rows whose bytes lie inside the window, counted once: row l fits while
  // o + 80 * l + w < window_bytes.
  const std::size_t end = o + static_cast<std::size_t>(w);
  const std::size_t fit = end >= window_bytes ? 0 : (window_bytes - end + 79) / 80;
  for (std::size_t l = std::min(static_cast<std::size_t>(p.h), fit); l != 0;
       --l, o += 80, row += 5) {
    const uint64_t mask = row[0] >> s;
    for (std::size_t k = 0; k < 4; ++k) {
      uint8_t* at = planes[k] + o;
      store_be(at, (load_be(at) & ~mask) | (row[k + 1] >> s));
    }
    if (ninth) {
      const auto mask_rest = static_cast<uint8_t>(row[0] << (64 - s) >> 56);
      for (std::size_t k = 0; k < 4; ++k) {
        uint8_t* at = planes[k] + o + 8;
        const auto rest = static_cast<uint8_t>(row[k + 1] << (64 - s) >> 56);
        *at = static_cast<uint8_t>((*at & ~mask_rest) | rest);
      }
    }
  }
}

int DirectLandscape::frame() {
  auto& page = vram_[static_cast<std::size_t>(page_)];
  uint8_t* const planes[3] = {page[0].data(), page[1].data(), page[2].data()};
  std::memset(planes[0], 0x00, plane_bytes);
  std::memset(planes[1], 0x00, sky_bytes);
  std::memset(planes[1] + sky_bytes, 0xFF, plane_bytes - sky_bytes);
  const int draws = each_column(scroll_, [&](int x, int y, int16_t value) {
    draw(x, y, patterns_[static_cast<std::size_t>(value)]);
  });
  for (std::size_t k = 0; k < 3; ++k) {
    for (uint8_t* line = planes[k]; line != planes[k] + plane_bytes; line += 80) {
      std::memset(line, 0x00, strip_bytes);  // one 8-byte store
    }
  }
  page_ ^= 1;
  return draws;
}

}  // namespace zav::bench
