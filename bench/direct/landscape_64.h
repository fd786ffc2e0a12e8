// The yardstick for the whole saver's benchmark mode: the landscape's ten layers of 16 to 64
// pixel patterns drawn with no machine model at all, straight into four plane arrays. Each row
// of a pattern is loaded as one 64-bit word per plane, shifted to its pixel position on the fly,
// and merged into the four planes at once, (plane & ~mask) | colour. Built with -O3
// -march=native (it ships nowhere): the fastest plain form the compiler makes of it here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/landscape.h"

namespace zav::bench {

class DirectLandscape {
 public:
  DirectLandscape();
  // One frame's landscape: every column of every layer, at scroll offsets that then move on,
  // so that from frame to frame all shifts occur. Returns the draws made.
  int frame();
  const uint8_t* plane(int k) const { return vram_[static_cast<std::size_t>(k)].data(); }

 private:
  struct Pattern {
    int w = 0, h = 0;             // bytes a row, rows
    std::vector<uint64_t> rows;   // h rows of mask, blue, red, green, intensity, MSB first
  };
  void draw(int x, int y, const Pattern& p);

  std::array<Pattern, 20> patterns_;
  std::array<std::vector<uint8_t>, 4> vram_;
  LayerScroll scroll_{};
};

}  // namespace zav::bench
