#include "host/picture_scaling_lines.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define ZAV_LINES_AVX2 1
#include <immintrin.h>
#endif

namespace zav::host {
namespace {

// Red and blue in the low bytes of the two 16-bit halves, green (and the unused top byte) in
// the high bytes: each half holds a channel times a weight of at most 256 without overflow.
constexpr uint32_t low_bytes = 0x00FF00FF;
constexpr uint32_t half_rounding = 0x00800080;
constexpr uint32_t full_weight = pair_weight(256);

// A 32-bit multiply by a plain weight keeps the two halves apart: neither carries over.
uint32_t blend(uint32_t a, uint32_t b, uint32_t pair) {
  const uint32_t w = pair & 0xFFFF;
  const uint32_t v = 256 - w;
  const uint32_t rb = ((a & low_bytes) * w + (b & low_bytes) * v + half_rounding) >> 8;
  const uint32_t g = ((a >> 8) & low_bytes) * w + ((b >> 8) & low_bytes) * v + half_rounding;
  return (rb & low_bytes) | (g & ~low_bytes);
}

void blend_lines_plain(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                       std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = blend(a[i], b[i], w);
}

void interleave_edges_plain(const uint32_t* in, const uint32_t* weights, uint32_t* out,
                            std::size_t n) {
  if (n == 0) return;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    out[2 * i] = in[i];
    out[2 * i + 1] = blend(in[i], in[i + 1], weights[i]);
  }
  out[2 * n - 2] = out[2 * n - 1] = in[n - 1];
}

void expand_plain(const uint32_t* in, const uint16_t* index, const uint32_t*, const uint32_t*,
                  uint32_t* out, std::size_t n) {
  for (std::size_t x = 0; x < n; ++x) out[x] = in[index[x]];
}

constexpr LineKernels plain{blend_lines_plain, interleave_edges_plain, expand_plain, "plain"};

#if defined(ZAV_LINES_AVX2)

#define ZAV_AVX2 __attribute__((target("avx2")))

ZAV_AVX2 __m256i blend8(__m256i a, __m256i b, __m256i w) {
  const __m256i low = _mm256_set1_epi32(static_cast<int>(low_bytes));
  const __m256i rounding = _mm256_set1_epi32(static_cast<int>(half_rounding));
  const __m256i v = _mm256_sub_epi16(_mm256_set1_epi32(static_cast<int>(full_weight)), w);
  __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, low), w),
                                _mm256_mullo_epi16(_mm256_and_si256(b, low), v));
  rb = _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(rb, rounding), 8), low);
  __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(a, 8), low), w),
                               _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(b, 8), low), v));
  g = _mm256_andnot_si256(low, _mm256_add_epi16(g, rounding));
  return _mm256_or_si256(rb, g);
}

ZAV_AVX2 void blend_lines_avx2(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                               std::size_t n) {
  const __m256i weight = _mm256_set1_epi32(static_cast<int>(w));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), blend8(x, y, weight));
  }
  for (; i < n; ++i) out[i] = blend(a[i], b[i], w);
}

ZAV_AVX2 void interleave_edges_avx2(const uint32_t* in, const uint32_t* weights, uint32_t* out,
                                    std::size_t n) {
  std::size_t i = 0;
  // Eight at a time while the next pixel of the eighth is still in the line.
  for (; i + 9 <= n; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    const __m256i e = blend8(a, b, w);
    const __m256i lo = _mm256_unpacklo_epi32(a, e);  // a0 e0 a1 e1 | a4 e4 a5 e5
    const __m256i hi = _mm256_unpackhi_epi32(a, e);  // a2 e2 a3 e3 | a6 e6 a7 e7
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  interleave_edges_plain(in + i, weights + i, out + 2 * i, n - i);
}

ZAV_AVX2 void expand_avx2(const uint32_t* in, const uint16_t* index, const uint32_t* groups,
                          const uint32_t* lanes, uint32_t* out, std::size_t n) {
  std::size_t x = 0;
  if (groups != nullptr) {
    // One load, one permutation and one store for every eight output pixels.
    for (std::size_t g = 0; x < n; ++g, x += 8) {
      const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + groups[g]));
      const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                          _mm256_permutevar8x32_epi32(from, lane));
    }
    return;
  }
  for (; x + 8 <= n; x += 8) {
    const __m256i at = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(index + x)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), at, 4));
  }
  for (; x < n; ++x) out[x] = in[index[x]];
}

constexpr LineKernels avx2{blend_lines_avx2, interleave_edges_avx2, expand_avx2, "avx2"};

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
