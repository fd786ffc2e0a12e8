// Byte-aligned opaque copies of a pattern and box fills through the graphic charger.
#pragma once

#include <cstdint>

#include "patterns/patterns.h"

namespace zav {

void draw_pattern_opaque(Patterns& patterns, int16_t x, int16_t y, uint16_t index);
void set_fill_color(Pc98& pc98, uint8_t mode, uint8_t color);
void fill_box(Pc98& pc98, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void end_fill(Pc98& pc98);

}  // namespace zav
