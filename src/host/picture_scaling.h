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

// Nearest-neighbour scaling of the 640 x 400 picture; keeps its column and row maps between
// frames, since the size seldom changes.
class PictureScaler {
 public:
  // Draws into the rect of a 32-bit pixel area of `pitch` pixels per row.
  void draw(std::span<const uint32_t> picture, uint32_t* area, std::size_t pitch,
            PictureRect rect);

 private:
  void update_maps(int width, int height);
  std::vector<uint16_t> columns_;
  std::vector<uint16_t> rows_;
};

// Fills everything of the width x height area outside rect with colour.
void fill_outside(uint32_t* area, std::size_t pitch, int width, int height, PictureRect rect,
                  uint32_t colour);

}  // namespace zav::host
