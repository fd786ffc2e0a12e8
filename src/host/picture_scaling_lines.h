// The inner loops of the picture scaler, each on whole lines of 0x00RRGGBB pixels: blends of two
// lines, and the expansion of a line through an index map. Each has a plain version and, on x86
// processors that have AVX2, a vector one; which is taken is decided once, at run time, from
// what the processor reports, so that one build runs everywhere.
//
// Blends are in the pixels' own (sRGB) values, per channel, rounded:
// (a * w + b * (256 - w) + 128) / 256, with w in 256ths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zav::host {

// A weight for the blends: w in both 16-bit halves, 0 <= w <= 256.
constexpr uint32_t pair_weight(unsigned w) { return w | (w << 16); }

struct LineKernels {
  // out[i] = blend(a[i], b[i], w) for i < n.
  void (*blend_lines)(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                      std::size_t n);
  // Each picture pixel and, after it, its blend with the next one by that pixel's weight:
  // out[2i] = in[i], out[2i + 1] = blend(in[i], in[i + 1], weights[i]), for i < n; the last
  // pixel's blend is with itself. in holds n pixels.
  void (*interleave_edges)(const uint32_t* in, const uint32_t* weights, uint32_t* out,
                           std::size_t n);
  // out[x] = in[index[x]] for x < n. Where groups is not null, the same map is also given as
  // groups of eight outputs that each take from eight pixels in a row: output 8g + k is
  // in[groups[g] + lanes[8g + k]], lanes[...] < 8, and in may be read up to 8 past its end.
  void (*expand)(const uint32_t* in, const uint16_t* index, const uint32_t* groups,
                 const uint32_t* lanes, uint32_t* out, std::size_t n);
  const char* name;
};

// The plain loops, and the fastest that this processor runs.
const LineKernels& plain_line_kernels();
const LineKernels& best_line_kernels();

}  // namespace zav::host
