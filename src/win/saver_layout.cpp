/*
 * Pairs each monitor of positive width and height with the rectangle place_picture gives for that
 * size, so the result can be shorter than the input.
 */
#include "win/saver_layout.h"

namespace zav::win {

std::vector<SaverWindow> saver_windows(std::span<const ScreenArea> monitors, host::Aspect aspect,
                                       host::Scaling scaling) {
  std::vector<SaverWindow> windows;
  for (const ScreenArea& monitor : monitors) {
    if (monitor.width <= 0 || monitor.height <= 0) continue;
    windows.push_back(
        {monitor, host::place_picture(monitor.width, monitor.height, aspect, scaling)});
  }
  return windows;
}

}  // namespace zav::win
