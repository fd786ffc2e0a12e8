// The landscape: ten layers of equal-width columns, drawn back to front, each scrolling to the
// right at its own speed. When a layer has moved on by one column width its columns shift one
// place right and a freshly chosen column enters at the left edge.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "scene/pattern_roles.h"

namespace zav {

struct Scene;

constexpr int layer_count = 10;
constexpr int column_slots = 50;           // room in a row of ColumnValue; layers use up to 46

struct LayerRow {
  int16_t speed;    // pixels per frame
  int16_t columns;  // columns in the layer
  int16_t width;    // pixels per column
  int16_t base;     // line added to every column's top edge
};

inline constexpr std::array<LayerRow, layer_count> LayerTable{{
    {1, 46, 14, 0},
    {2, 40, 16, 8},
    {3, 32, 20, 16},
    {4, 29, 22, 28},
    {6, 25, 26, 40},
    {8, 22, 30, 56},
    {10, 16, 40, 72},
    {12, 15, 44, 96},
    {16, 12, 52, 120},
    {22, 11, 58, 154},
}};

// Pixels each layer has moved on since its last shift; always below the layer's column width.
using LayerScroll = std::array<int16_t, layer_count>;
// Column values 0..19 of each layer, left to right; only a layer's own count is used.
using ColumnValue = std::array<std::array<int16_t, column_slots>, layer_count>;

// Top edge of a column of value v in layer i: two lines higher for each step of the value.
constexpr int16_t column_top(int layer, int16_t value) {
  return static_cast<int16_t>(LayerTable[layer].base + 216 - 2 * value);
}

// The column values that choose_column gives layer i: a layer below 8 mostly its lowest four
// and now and then any up to 15 above its lowest (2i), the two front layers 16 to 19 only.
struct ColumnValues {
  int16_t lowest;
  int16_t highest;
  constexpr bool holds(int value) const { return value >= lowest && value <= highest; }
};
constexpr ColumnValues column_values(int layer) {
  const int lowest = layer >= 8 ? 16 : 2 * layer;
  return {static_cast<int16_t>(lowest),
          static_cast<int16_t>(std::min(lowest + 15, landscape_values - 1))};
}

// The landscape stands on the ground: from this line down the frame clear paints the page in
// ground_colour, and above it the sky shows wherever no column covers it.
constexpr int16_t ground_line = 224;
constexpr uint8_t ground_colour = 2;

int16_t choose_column(Scene& scene, int layer);
void landscape_init(Scene& scene);
// Draws the ten layers (and the wanderer at its depth) and advances them for the next frame.
void landscape_draw(Scene& scene, int16_t page);

}  // namespace zav
