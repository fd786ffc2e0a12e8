#include "host/picture_scaling_lines.h"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define ZAV_LINES_AVX2 1
#include <immintrin.h>
#endif

namespace zav::host {
namespace {

// Red and blue in the low bytes of the two 16-bit halves, green (and the unused top byte) in
// the other: a 32-bit multiply by a weight of at most 128 keeps the halves apart.
constexpr uint32_t low_bytes = 0x00FF00FF;
constexpr uint32_t half_rounding = 0x00400040;

uint32_t blend(uint32_t a, uint32_t b, uint16_t weight) {
  const uint32_t w = weight & 0xFF;
  const uint32_t v = weight >> 8;
  const uint32_t rb = ((a & low_bytes) * w + (b & low_bytes) * v + half_rounding) >> 7;
  const uint32_t g = (((a >> 8) & low_bytes) * w + ((b >> 8) & low_bytes) * v + half_rounding) << 1;
  return (rb & low_bytes) | (g & ~low_bytes);
}

void blend_lines_plain(const uint32_t* a, const uint32_t* b, uint16_t w, uint32_t* out,
                       std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = blend(a[i], b[i], w);
}

void edges_plain(const uint32_t* in, const uint16_t* weights, uint32_t* edges, std::size_t n) {
  if (n == 0) return;
  for (std::size_t i = 0; i + 1 < n; ++i) edges[i] = blend(in[i], in[i + 1], weights[i]);
  edges[n - 1] = in[n - 1];
}

void expand_plain(const uint32_t* in, const uint32_t* edges, const uint16_t* index,
                  const uint32_t*, const uint32_t*, uint32_t* out, std::size_t n) {
  for (std::size_t x = 0; x < n; ++x) {
    const uint16_t i = index[x];
    out[x] = (i & 0x8000) != 0 ? edges[i & 0x7FFF] : in[i];
  }
}

constexpr LineKernels plain{blend_lines_plain, blend_lines_plain, edges_plain, expand_plain,
                            "plain"};

#if defined(ZAV_LINES_AVX2)

#define ZAV_AVX2 __attribute__((target("avx2")))

// Eight pixels of a and b blended by the weights, as (weight, 128 - weight) byte pairs: for
// the pixels' bytes interleaved as unpack lo/hi lays them out.
ZAV_AVX2 inline __m256i blend8(__m256i a, __m256i b, __m256i w_lo, __m256i w_hi) {
  const __m256i rounding = _mm256_set1_epi16(64);
  const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), w_lo);
  const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), w_hi);
  return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, rounding), 7),
                             _mm256_srli_epi16(_mm256_add_epi16(hi, rounding), 7));
}

// Streamed: the stores that bypass the cache want 32-byte alignment, so the first pixels up to
// it are blended one at a time.
template <bool streamed>
ZAV_AVX2 void blend_lines_avx2(const uint32_t* a, const uint32_t* b, uint16_t w, uint32_t* out,
                               std::size_t n) {
  const __m256i weight = _mm256_set1_epi16(static_cast<short>(w));
  std::size_t i = 0;
  if (streamed) {
    for (; i < n && reinterpret_cast<uintptr_t>(out + i) % 32 != 0; ++i) out[i] = blend(a[i], b[i], w);
  }
  for (; i + 8 <= n; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    auto* to = reinterpret_cast<__m256i*>(out + i);
    if (streamed) {
      _mm256_stream_si256(to, blend8(x, y, weight, weight));
    } else {
      _mm256_storeu_si256(to, blend8(x, y, weight, weight));
    }
  }
  for (; i < n; ++i) out[i] = blend(a[i], b[i], w);
}

ZAV_AVX2 void edges_avx2(const uint32_t* in, const uint16_t* weights, uint32_t* edges,
                         std::size_t n) {
  std::size_t i = 0;
  // Eight at a time; the last eight, whose next pixels are not all in the line, take them from
  // the eight themselves.
  const __m256i next = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
  for (; i + 8 <= n; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i b = i + 9 <= n ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1))
                                 : _mm256_permutevar8x32_epi32(a, next);
    // Each pixel's weight pair in all four of its channels.
    __m256i w = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i)));
    w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(edges + i),
                        blend8(a, b, _mm256_unpacklo_epi32(w, w), _mm256_unpackhi_epi32(w, w)));
  }
  edges_plain(in + i, weights + i, edges + i, n - i);
}

ZAV_AVX2 void expand_avx2(const uint32_t* in, const uint32_t* edges, const uint16_t* index,
                          const uint32_t* groups, const uint32_t* lanes, uint32_t* out,
                          std::size_t n) {
  std::size_t x = 0;
  if (groups != nullptr) {
    // Two loads, two permutations, a choice and a store for every eight output pixels.
    for (std::size_t g = 0; x < n; ++g, x += 8) {
      const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + x));
      const __m256i from_in = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + groups[g])), lane);
      const __m256i from_edges = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(edges + groups[g])), lane);
      const __m256 pick = _mm256_castsi256_ps(_mm256_slli_epi32(lane, 28));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                          _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(from_in),
                                                               _mm256_castsi256_ps(from_edges), pick)));
    }
    return;
  }
  expand_plain(in, edges, index, groups, lanes, out, n);
}

constexpr LineKernels avx2{blend_lines_avx2<false>, blend_lines_avx2<true>, edges_avx2, expand_avx2,
                           "avx2"};

#endif

}  // namespace

const LineKernels& plain_line_kernels() { return plain; }

const LineKernels& best_line_kernels() {
#if defined(ZAV_LINES_AVX2)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) return avx2;
#endif
  return plain;
}

}  // namespace zav::host
