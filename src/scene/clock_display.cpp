#include "scene/clock_display.h"

#include <algorithm>

#include "scene/frame_state.h"
#include "scene/scene.h"

namespace zav {

void clock_draw(Scene& scene, int16_t a, int16_t b, int16_t step) {
  Clock& clock = scene.clock;
  const auto y = static_cast<uint16_t>(clock.y);
  const int digits[4] = {a / 10, a % 10, b / 10, b % 10};
  for (int k = 0; k < 4; ++k) {
    scene_draw(scene, static_cast<uint16_t>(clock.x + k * clock_digit_spacing), y,
               static_cast<uint16_t>(first_digit_pattern + digits[k]));
  }
  if (step == clock_keep_place) return;

  clock.y = static_cast<int16_t>(clock.y + clock.direction);
  if (clock.y > clock_lowest_line) {
    clock.direction = -1;
    clock.y = clock_lowest_line;
  }
  if (clock.y < 0) {
    clock.direction = 1;
    clock.y = 0;
  }
}

// A count is taken in the first frame of a ten-second period, and only after a frame outside
// such a second: a start on a multiple of ten waits for the next boundary.
void frame_count_draw(Scene& scene, FrameState& state, int16_t seconds) {
  if (seconds % 10 != 0) {
    state.count_armed = true;
  } else if (state.count_armed) {
    state.shown_count = state.frame_count;
    state.frame_count = 0;
    state.count_armed = false;
  }
  // Four digits have room for 9999; a larger count shows as 9999 rather than as a first
  // "digit" that names some other pattern.
  const uint16_t shown = std::min(state.shown_count, largest_shown_count);
  clock_draw(scene, static_cast<int16_t>(shown / 100), static_cast<int16_t>(shown % 100),
             clock_keep_place);
}

}  // namespace zav
