// The yardstick for the whole saver's benchmark mode: one /B frame's drawing done with no
// machine model at all, straight into two pages of four plane arrays. The frame clears the blue
// plane and the red plane (the red plane below the sky to FFh), draws the landscape's ten layers
// of 16 to 64 pixel patterns, clears the clock's strip at the left edge in the blue, red and
// green planes, and swaps the pages, as the saver does. Each row of a pattern is loaded as one
// 64-bit word per plane, shifted to its pixel position on the fly, and merged into the four
// planes at once, (plane & ~mask) | colour. Built with -O3 -march=native (it ships nowhere): the
// fastest plain form the compiler makes of it here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/landscape.h"

namespace zav::bench {

// A pattern as the drawer takes it: w bytes by h rows of mask, blue, red, green and intensity,
// one plane after the other.
struct PatternPlanes {
  int w = 0, h = 0;
  std::vector<uint8_t> planes;
};

class DirectLandscape {
 public:
  // The landscape's patterns by column value 0..19.
  explicit DirectLandscape(const std::array<PatternPlanes, 20>& patterns);

  // One frame on the drawing page, then the pages swap. Every column of every layer is drawn,
  // at scroll offsets that then move on, so that from frame to frame all shifts occur. Returns
  // the draws made.
  int frame();
  const uint8_t* plane(int page, int k) const {
    return vram_[static_cast<std::size_t>(page)][static_cast<std::size_t>(k)].data();
  }
  int drawing_page() const { return page_; }

  // The frame's columns in drawing order: draw(x, y, column value) for each, with the offsets
  // moved on afterwards. Returns the draws made.
  template <typename Draw>
  static int each_column(LayerScroll& scroll, Draw&& draw) {
    int draws = 0;
    for (int i = 0; i < layer_count; ++i) {
      const LayerRow& layer = LayerTable[static_cast<std::size_t>(i)];
      auto& offset = scroll[static_cast<std::size_t>(i)];
      for (int j = 0; j < layer.columns; ++j) {
        const auto value = static_cast<int16_t>(i < 8 ? 2 * i + j % 4 : 16 + j % 4);
        draw(offset + j * layer.width, column_top(i, value), value);
        ++draws;
      }
      offset = static_cast<int16_t>((offset + layer.speed) % layer.width);
    }
    return draws;
  }

 private:
  struct Pattern {
    int w = 0, h = 0;             // bytes a row, rows
    std::vector<uint64_t> rows;   // h rows of mask, blue, red, green, intensity, MSB first
  };
  void draw(int x, int y, const Pattern& p);

  std::array<Pattern, 20> patterns_;
  std::array<std::array<std::vector<uint8_t>, 4>, 2> vram_;
  LayerScroll scroll_{};
  int page_ = 1;  // the saver draws on page 1 first
};

}  // namespace zav::bench
