// Fitting the machine's 640 x 400 picture into a window of any size: the largest rectangle of
// the picture's shape that fits, centred, with black bars where the shapes differ. Square
// pixels give a 640 x 400 shape; the CRT's pixels, taller than wide, a 640 x 480 one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/host_options.h"

namespace zav::host {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

constexpr int picture_width = 640;
constexpr int picture_height = 400;

// The picture's shape on screen: 640 x 400 or 640 x 480.
int shape_height(Aspect aspect);
// A window of `scale` times the shape.
PictureRect window_rect(int scale, Aspect aspect);
// The place of the picture in a width x height area (empty when the area is).
PictureRect fit_picture(int width, int height, Aspect aspect);

// Rows of an area, y to y + height - 1.
struct RowSpan {
  int y = 0, height = 0;
  bool operator==(const RowSpan&) const = default;
};

// Nearest-neighbour scaling of the 640 x 400 picture, at the cost of about a copy of the output.
// Each output line is built once from its picture line (the horizontal scale) in a buffer that
// stays in the cache, then streamed to every row of the area that it covers, with stores that
// do not pull the area's memory into the cache first (the area is written and not read back).
// Lines of the picture that are the same as in the picture drawn last into the same rect are
// not drawn again. Keeps its maps between frames, since the size seldom changes.
class PictureScaler {
 public:
  // Draws into the rect of a 32-bit pixel area of `pitch` pixels per row, and gives the rows
  // of the area it wrote, in runs from top to bottom (none when nothing changed).
  const std::vector<RowSpan>& draw(std::span<const uint32_t> picture, uint32_t* area,
                                   std::size_t pitch, PictureRect rect);
  // The area's contents are not what was drawn last (a new surface): draw all of it next time.
  void forget() { drawn_ = false; }

 private:
  void update_maps(int width, int height);
  void build_line(const uint32_t* in, uint32_t* out) const;

  static constexpr std::size_t short_run = 8;

  int width_ = 0, height_ = 0;
  unsigned max_run_ = 0;
  std::vector<uint16_t> columns_;      // per output column: the picture column (narrow rects)
  std::vector<uint8_t> runs_;          // per picture column: its output columns (wide rects)
  std::vector<int> first_row_;         // per picture line: its first output row, and
  std::vector<int> row_count_;         // how many rows it covers (0 in a short rect)
  std::vector<uint32_t> line_;
  std::vector<uint32_t> drawn_picture_;
  PictureRect drawn_rect_;
  bool drawn_ = false;
  std::vector<RowSpan> written_;
};

// Fills everything of the width x height area outside rect with colour.
void fill_outside(uint32_t* area, std::size_t pitch, int width, int height, PictureRect rect,
                  uint32_t colour);

}  // namespace zav::host
