// Where the screen saver's windows go: one on each monitor, covering it, with the picture
// inside placed and scaled as on every host (place_picture). The monitors come in as plain
// rectangles of the virtual screen, whose origin is the main monitor's top left corner, so
// others may lie at negative coordinates.
#pragma once

#include <span>
#include <vector>

#include "host/host_options.h"
#include "host/picture_scaling.h"

namespace zav::win {

struct ScreenArea {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

struct SaverWindow {
  ScreenArea area;            // of the virtual screen: the monitor's
  host::PictureRect picture;  // inside the window
};

// One window per monitor, in the order given; monitors of no size are left out.
std::vector<SaverWindow> saver_windows(std::span<const ScreenArea> monitors, host::Aspect aspect,
                                       host::Scaling scaling);

}  // namespace zav::win
