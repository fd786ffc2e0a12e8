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
// The same with AVX2, 32 pixels (four bytes of each plane) a step: each plane's bits spread to a
// byte a pixel and weighted, the four summed to colour numbers, each channel of the sixteen
// colours looked up by byte shuffles, and the channels interleaved into pixels.
__attribute__((target("avx2"))) void convert_line_avx2(const Planes& planes, std::size_t at,
                                                        const Colours& colours, uint32_t* out) {
  alignas(16) uint8_t channel[3][16];
  for (std::size_t n = 0; n < 16; ++n) {
    for (std::size_t c = 0; c < 3; ++c) channel[c][n] = static_cast<uint8_t>(colours[n] >> (8 * c));
  }
  const auto* tables = reinterpret_cast<const __m128i*>(channel);
  const __m256i blue = _mm256_broadcastsi128_si256(_mm_load_si128(tables));
  const __m256i green = _mm256_broadcastsi128_si256(_mm_load_si128(tables + 1));
  const __m256i red = _mm256_broadcastsi128_si256(_mm_load_si128(tables + 2));
  // Pixel j of the 32 takes its bit from byte j / 8, bit 7 - j % 8.
  const __m256i spread_bytes = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x0102040810204080ull));
  const __m256i zero = _mm256_setzero_si256();
  for (std::size_t i = at; i < at + bytes_per_line; i += 4, out += 32) {
    __m256i numbers = zero;
    for (int k = 0; k < 4; ++k) {
      uint32_t word;
      std::memcpy(&word, planes[static_cast<std::size_t>(k)] + i, sizeof word);
      const __m256i spread_plane =
          _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(word)), spread_bytes);
      const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(spread_plane, bits), bits);
      numbers = _mm256_or_si256(numbers, _mm256_and_si256(set, _mm256_set1_epi8(static_cast<char>(1 << k))));
    }
    const __m256i b = _mm256_shuffle_epi8(blue, numbers);
    const __m256i g = _mm256_shuffle_epi8(green, numbers);
    const __m256i r = _mm256_shuffle_epi8(red, numbers);
    const __m256i bg_low = _mm256_unpacklo_epi8(b, g);
    const __m256i bg_high = _mm256_unpackhi_epi8(b, g);
    const __m256i r_low = _mm256_unpacklo_epi8(r, zero);
    const __m256i r_high = _mm256_unpackhi_epi8(r, zero);
    // Each lane's pixels 0-3, 4-7, 8-11, 12-15 (the low lane pixels 0-15, the high 16-31).
    const __m256i p0 = _mm256_unpacklo_epi16(bg_low, r_low);
    const __m256i p1 = _mm256_unpackhi_epi16(bg_low, r_low);
    const __m256i p2 = _mm256_unpacklo_epi16(bg_high, r_high);
    const __m256i p3 = _mm256_unpackhi_epi16(bg_high, r_high);
    auto* to = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(to, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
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
