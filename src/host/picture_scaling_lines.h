// The inner loops of the picture scaler, each on whole lines of 0x00RRGGBB pixels: blends of two
// lines, and the expansion of a line through an index map. Each has a plain version and, on x86
// processors that have AVX2, a vector one; which is taken is decided once, at run time, from
// what the processor reports, so that one build runs everywhere. Both give the same pixels.
//
// Blends are in the pixels' own (sRGB) values, per channel, rounded:
// (a * w + b * (128 - w) + 64) / 128, with w in 128ths, 1 <= w <= 127 (a weight of 0 or 128 is
// no blend). A weight is given as blend_weight(w).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zav::host {

constexpr uint16_t blend_weight(unsigned w) { return static_cast<uint16_t>(w | ((128 - w) << 8)); }

struct LineKernels {
  // out[i] = blend(a[i], b[i], w) for i < n.
  void (*blend_lines)(const uint32_t* a, const uint32_t* b, uint16_t w, uint32_t* out,
                      std::size_t n);
  // The same, stored with stores that do not pull out's memory into the cache first (for a
  // large area that is written and not read back); the caller fences them (_mm_sfence) before
  // the area is handed on.
  void (*blend_lines_streamed)(const uint32_t* a, const uint32_t* b, uint16_t w, uint32_t* out,
                               std::size_t n);
  // Each picture pixel's blend with the next by that pixel's weight: edges[i] =
  // blend(in[i], in[i + 1], weights[i]) for i + 1 < n, and edges[n - 1] = in[n - 1].
  void (*edges)(const uint32_t* in, const uint16_t* weights, uint32_t* edges, std::size_t n);
  // out[x] = in[index[x]], or edges[index[x] & 0x7FFF] where the top bit is set, for x < n.
  // Where groups is not null, the same map is also given as groups of eight outputs that each
  // take from eight pixels in a row: output 8g + k is from pixel groups[g] + (lanes[8g + k] & 7)
  // of in, or of edges where lanes[8g + k] & 8; out has room for n rounded up to eight.
  void (*expand)(const uint32_t* in, const uint32_t* edges, const uint16_t* index,
                 const uint32_t* groups, const uint32_t* lanes, uint32_t* out, std::size_t n);
  const char* name;
};

// The plain loops, and the fastest that this processor runs.
const LineKernels& plain_line_kernels();
const LineKernels& best_line_kernels();

}  // namespace zav::host
