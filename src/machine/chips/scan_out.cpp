#include "machine/chips/scan_out.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#endif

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
      const uint8_t d = palette.digital_colour(n & 7);  // the intensity bit is not shown
      c = rgb((d & 2) != 0 ? 255u : 0u, (d & 4) != 0 ? 255u : 0u, (d & 1) != 0 ? 255u : 0u);
    }
    colours[static_cast<std::size_t>(n)] = c;
  }
  return colours;
}

namespace {

using Planes = std::array<const uint8_t*, 4>;
using Colours = std::array<uint32_t, 16>;

// The colour numbers of the eight pixels of byte i, one a byte in pixel order.
uint64_t colour_numbers(const Planes& planes, std::size_t i) {
  return spread[planes[0][i]] | spread[planes[1][i]] << 1 | spread[planes[2][i]] << 2 |
         spread[planes[3][i]] << 3;
}

// One line of the four planes (bytes from `at`) through the colours.
void convert_line_plain(const Planes& planes, std::size_t at, const Colours& colours,
                        uint32_t* out) {
  for (std::size_t i = at; i < at + bytes_per_line; ++i, out += 8) {
    const uint64_t numbers = colour_numbers(planes, i);
    uint8_t n[8];
    std::memcpy(n, &numbers, sizeof n);
    for (int p = 0; p < 8; ++p) out[p] = colours[n[p]];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define ZAV_SCAN_OUT_AVX2 1
// The same with AVX2: the sixteen colours in two registers, eight pixels looked up at once.
__attribute__((target("avx2"))) void convert_line_avx2(const Planes& planes, std::size_t at,
                                                        const Colours& colours, uint32_t* out) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data()));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data() + 8));
  for (std::size_t i = at; i < at + bytes_per_line; ++i, out += 8) {
    const __m256i n = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(colour_numbers(planes, i))));
    const __m256 from_low = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, n));
    const __m256 from_high = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, n));
    const __m256 high_half = _mm256_castsi256_ps(_mm256_slli_epi32(n, 28));  // colours 8 to 15
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_castps_si256(_mm256_blendv_ps(from_low, from_high, high_half)));
  }
}
#endif

// The fastest of the two that this processor runs, chosen once.
void convert_line(const Planes& planes, std::size_t at, const Colours& colours, uint32_t* out) {
#if defined(ZAV_SCAN_OUT_AVX2)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) {
    convert_line_avx2(planes, at, colours, out);
    return;
  }
#endif
  convert_line_plain(planes, at, colours, out);
}

// Blue, red, green, intensity of the page on show.
std::array<const uint8_t*, 4> shown_planes(const GraphicsVram& vram) {
  const int page = vram.display_page();
  return {vram.plane(page, 0), vram.plane(page, 1), vram.plane(page, 2), vram.plane(page, 3)};
}

constexpr std::size_t line_pixels = scan_out_width;
constexpr std::size_t picture_pixels = line_pixels * scan_out_height;

}  // namespace

void scan_out(const GraphicsVram& vram, const PaletteRegisters& palette, bool display_on,
              std::span<uint32_t> pixels) {
  if (pixels.size() < picture_pixels) return;
  if (!display_on) {
    std::fill_n(pixels.begin(), picture_pixels, 0u);
    return;
  }
  const std::array<uint32_t, 16> colours = displayed_colours(palette);
  const std::array<const uint8_t*, 4> planes = shown_planes(vram);
  for (std::size_t y = 0; y < scan_out_height; ++y) {
    convert_line(planes, y * bytes_per_line, colours, pixels.data() + y * line_pixels);
  }
}

ScanOut::ScanOut()
    : planes_(4 * bytes_per_line * scan_out_height, 0), versions_(scan_out_height, 1),
      picture_(picture_pixels, 0), picture_held_(scan_out_height, 0) {}

namespace {

// The colour numbers whose colours differ between the two.
uint16_t recoloured_numbers(const Colours& a, const Colours& b) {
  uint16_t numbers = 0;
  for (std::size_t n = 0; n < a.size(); ++n) {
    if (a[n] != b[n]) numbers = static_cast<uint16_t>(numbers | 1u << n);
  }
  return numbers;
}

// Whether a pixel of the line (its four planes' bytes one after the other) has one of the
// colour numbers: its bit in each plane, or the bit's inverse, ANDed, a word of pixels at a time.
bool shows_any(const uint8_t* line, uint16_t numbers) {
  for (std::size_t at = 0; at < bytes_per_line; at += sizeof(uint64_t)) {
    uint64_t p[4];
    for (std::size_t k = 0; k < 4; ++k) std::memcpy(&p[k], line + k * bytes_per_line + at, sizeof p[k]);
    for (unsigned n = 0; n < 16; ++n) {
      if ((numbers >> n & 1) == 0) continue;
      uint64_t match = ~uint64_t{0};
      for (unsigned k = 0; k < 4; ++k) match &= (n >> k & 1) != 0 ? p[k] : ~p[k];
      if (match != 0) return true;
    }
  }
  return false;
}

}  // namespace

int ScanOut::update(const GraphicsVram& vram, const PaletteRegisters& palette, bool display_on) {
  const std::array<uint32_t, 16> colours = displayed_colours(palette);
  // The first update, or one after a change of the switch, changes all; a change of colours
  // changes the lines that show one of them (a palette fade may touch a colour only the sky has).
  const bool all = updates_ == 0 || display_on != display_on_;
  const uint16_t recoloured = all || !display_on ? 0 : recoloured_numbers(colours, colours_);
  ++updates_;
  if (!display_on) {
    display_on_ = false;
    if (!all) return 0;
    std::fill(versions_.begin(), versions_.end(), updates_);
    return scan_out_height;
  }
  int changed = 0;
  const std::array<const uint8_t*, 4> planes = shown_planes(vram);
  for (std::size_t y = 0; y < scan_out_height; ++y) {
    const std::size_t at = y * bytes_per_line;
    uint8_t* kept = planes_.data() + 4 * at;
    bool same = !all;
    for (std::size_t k = 0; k < 4 && same; ++k) {
      same = std::memcmp(kept + k * bytes_per_line, planes[k] + at, bytes_per_line) == 0;
    }
    if (same && (recoloured == 0 || !shows_any(kept, recoloured))) continue;
    if (!same) {
      for (std::size_t k = 0; k < 4; ++k) std::memcpy(kept + k * bytes_per_line, planes[k] + at, bytes_per_line);
    }
    versions_[y] = updates_;
    ++changed;
  }
  colours_ = colours;
  display_on_ = true;
  return changed;
}

std::span<const uint32_t> ScanOut::picture() const {
  copy_to(picture_, picture_held_);
  return picture_;
}

void ScanOut::copy_to(std::span<uint32_t> pixels, std::span<uint64_t> held) const {
  if (pixels.size() < picture_pixels || held.size() < scan_out_height) return;
  for (std::size_t y = 0; y < scan_out_height; ++y) {
    if (held[y] == versions_[y]) continue;
    uint32_t* out = pixels.data() + y * line_pixels;
    if (display_on_) {
      const uint8_t* kept = planes_.data() + 4 * y * bytes_per_line;
      const Planes line = {kept, kept + bytes_per_line, kept + 2 * bytes_per_line,
                           kept + 3 * bytes_per_line};
      convert_line(line, 0, colours_, out);
    } else {
      std::fill_n(out, line_pixels, 0u);
    }
    held[y] = versions_[y];
  }
}

}  // namespace zav::machine
