// Fitting the machine's 640 x 400 picture into a window of any size, and scaling it there.
//
// Placing: the largest rectangle of the picture's shape that fits, centred, with black bars
// where the shapes differ (with --scaling integer: the largest whole multiple of the shape).
// Square pixels give a 640 x 400 shape; the CRT's pixels, taller than wide, a 640 x 480 one.
//
// Scaling, sharp: each screen pixel shows the picture pixels that it covers, each weighted by
// the share of the screen pixel that it covers (area-weighted), in the picture's own sRGB values,
// rounded. Scaled up, every picture pixel is then the same width and height on screen, and only
// the one screen column or row in which a picture pixel's edge falls is a blend; at a whole
// factor no edge falls inside a screen pixel, and the result is exactly nearest-neighbour's.
// Nearest: each screen pixel is the picture pixel at its centre, so that picture pixels are
// unevenly wide (2 and 3 screen pixels, at 2.7 times).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/host_options.h"
#include "host/picture_scaling_lines.h"
#include "host/screen.h"

namespace zav::host {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};


// The picture's shape on screen: 640 x 400 or 640 x 480.
int shape_height(Aspect aspect);
// A window of `scale` times the shape.
PictureRect window_rect(int scale, Aspect aspect);
// The place of the picture in a width x height area (empty when the area is).
PictureRect fit_picture(int width, int height, Aspect aspect);
// The same for a way of scaling: integer takes the largest whole multiple of the shape that
// fits, centred (and, in an area smaller than the shape, the fit as the others do).
PictureRect place_picture(int width, int height, Aspect aspect, Scaling scaling);

// How the pixels of one axis of the picture (`sources` of them) make up `outputs` screen pixels:
// screen pixel o shows count[o] picture pixels from first[o] on, weighted by weights[at[o] ...]
// in 256ths that add up to 256. Area weights: by the share of the screen pixel each covers (a
// picture pixel covering less than 1/512 of it left out); nearest: the one at its centre.
struct AxisTaps {
  std::vector<uint16_t> first;
  std::vector<uint16_t> count;
  std::vector<uint32_t> at;
  std::vector<uint16_t> weights;
};
AxisTaps area_taps(int sources, int outputs);
AxisTaps nearest_taps(int sources, int outputs);

// Rows of an area, y to y + height - 1.
struct RowSpan {
  int y = 0, height = 0;
  bool operator==(const RowSpan&) const = default;
};

// Scales the 640 x 400 picture into a rect of a window's pixels, at about the cost of a copy of
// the output. Each picture line is built once at the rect's width in a buffer that stays in the
// cache (through an index map into the line and its edge blends), a row in which a line's edge
// falls is the blend of two built lines, and each row is streamed to the area, with stores that
// do not pull the area's memory into the cache first (the area is written and not read back).
// Rows whose picture lines are the same as in the picture drawn last into the same rect are not
// drawn again: told so by the lines' versions (Screen::present_lines) where they are given, found
// by comparing the picture with a copy of the last one where not. Keeps its maps between frames,
// since the size seldom changes.
class PictureScaler {
 public:
  explicit PictureScaler(Scaling scaling = Scaling::sharp,
                         const LineKernels& kernels = best_line_kernels())
      : scaling_(scaling), kernels_(&kernels) {}

  // Draws into the rect of a 32-bit pixel area of `pitch` pixels per row, and gives the rows
  // of the area it wrote, in runs from top to bottom (none when nothing changed).
  const std::vector<RowSpan>& draw(std::span<const uint32_t> picture, uint32_t* area,
                                   std::size_t pitch, PictureRect rect);
  // The same with the picture's line versions (picture_height of them; 0: a line not known,
  // drawn); empty compares as above.
  const std::vector<RowSpan>& draw(std::span<const uint32_t> picture,
                                   std::span<const uint64_t> versions, uint32_t* area,
                                   std::size_t pitch, PictureRect rect);
  // The area's contents are not what was drawn last (a new surface): draw all of it next time.
  void forget() { drawn_ = false; }

 private:
  // How an output line is made from its picture line.
  enum class Build : uint8_t { copy, expand, general };
  struct BuiltLine {
    int line = -1;
    std::vector<uint32_t> pixels;
  };

  void update_columns(int width);
  void update_rows(int height);
  void build_line(const uint32_t* in, uint32_t* out);
  const uint32_t* built(const uint32_t* picture, int line);
  const uint32_t* row_pixels(const uint32_t* picture, int row);
  void note_written(int row);

  Scaling scaling_;
  const LineKernels* kernels_;
  int width_ = 0, height_ = 0;
  Build build_ = Build::copy;
  AxisTaps columns_, rows_;
  std::vector<uint16_t> index_;    // per output column: its picture pixel, or edge blend
  std::vector<uint32_t> groups_;   // the same in groups of eight (see LineKernels::expand)
  std::vector<uint32_t> lanes_;
  bool grouped_ = false;
  bool has_edges_ = false;
  std::vector<uint16_t> edge_weights_;  // per picture column: its edge blend's weight
  std::vector<uint32_t> edges_;         // per picture column: its edge blend
  BuiltLine built_[2];
  std::vector<uint32_t> blended_;       // a row's sum of picture lines, scaled down
  std::vector<uint32_t> line_;          // a row's blend of built lines
  std::vector<uint32_t> drawn_picture_;   // where no versions are given
  std::vector<uint64_t> drawn_versions_;  // where they are
  bool drawn_by_versions_ = false;
  std::vector<uint8_t> changed_;        // per picture line, this time
  PictureRect drawn_rect_;
  bool drawn_ = false;
  std::vector<RowSpan> written_;
};

// Fills everything of the width x height area outside rect with colour.
void fill_outside(uint32_t* area, std::size_t pitch, int width, int height, PictureRect rect,
                  uint32_t colour);

}  // namespace zav::host
