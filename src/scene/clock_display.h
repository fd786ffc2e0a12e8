// The four digits at the left edge: the local time, sliding down and up the screen by one line
// a frame, or in benchmark mode the number of frames drawn in the last ten seconds, standing
// still at the top left.
#pragma once

#include <cstdint>

#include "scene/pattern_roles.h"

namespace zav {

struct Scene;
struct FrameState;

constexpr int16_t clock_lowest_line = 384;  // leaves exactly the digits' 16 lines below
// The strip at the left edge that the clock slides in: the frame loop fills it with colour 0
// in every plane but intensity, from top to bottom, before the clock is drawn.
constexpr int16_t clock_strip_width = 64;
constexpr int16_t clock_digit_spacing = 16;
constexpr int16_t clock_keep_place = -1;    // the step value that leaves the clock where it is
constexpr uint16_t largest_shown_count = 9999;

struct Clock {
  int16_t x = 0;
  int16_t y = 0;
  int16_t direction = 1;  // +1 moving down, -1 moving up
};

// Draws a and b as two two-digit numbers at the clock's place, then moves the clock one line
// unless step is clock_keep_place.
void clock_draw(Scene& scene, int16_t a, int16_t b, int16_t step);
// Benchmark mode: takes the frame count at each ten-second boundary and shows the count taken.
void frame_count_draw(Scene& scene, FrameState& state, int16_t seconds);

}  // namespace zav
