/*
 * Chooses a window's scale and size for a screen, and the size at which a picture is drawn before
 * it is smoothed to its place. A scale that does not fit is lowered in whole steps.
 */
#include "host/window_placement.h"

#include <algorithm>

#include "host/message_prefix.h"

namespace zav::host {

// Scale 1 is returned without a test. At 640 x 400 a picture, scale 4 on 1920 x 1080 falls past 3
// (1200 lines) to 2.
int fitting_scale(int scale, Aspect aspect, int width, int height) {
  for (int s = scale; s > 1; --s) {
    const PictureRect size = window_rect(s, aspect);
    if (size.width <= width && size.height <= height) return s;
  }
  return 1;
}

WindowPlacement place_window(int scale, bool given, Aspect aspect, int screen_width,
                             int screen_height, const Translation& translate) {
  WindowPlacement p;
  p.scale = std::max(1, scale);
  const PictureRect asked = window_rect(p.scale, aspect);
  const bool known = screen_width > 0 && screen_height > 0;
  if (known && (asked.width > screen_width || asked.height > screen_height)) {
    p.scale = fitting_scale(p.scale, aspect, screen_width, screen_height);
    if (given) {
      p.note = message(say(translate, "a window at scale %s (%sx%s) is larger than the screen (%sx%s): scale %s",
                           {std::to_string(scale), std::to_string(asked.width),
                            std::to_string(asked.height), std::to_string(screen_width),
                            std::to_string(screen_height), std::to_string(p.scale)}));
    }
  }
  // Measured again, since the scale may have been lowered above.
  const PictureRect window = window_rect(p.scale, aspect);
  p.width = window.width;
  p.height = window.height;
  return p;
}

PictureSize sharp_prescale(PictureRect place, Scaling scaling) {
  const PictureSize own{picture_width, picture_height};
  if (scaling == Scaling::nearest || place.width <= 0 || place.height <= 0) return own;
  // Rounds up, each side on its own: a place of 1280 x 960 gives 2 across and 3 down, so 1280 x
  // 1200 for a 640 x 400 picture.
  const int across = std::max(1, (place.width + picture_width - 1) / picture_width);
  const int down = std::max(1, (place.height + picture_height - 1) / picture_height);
  const PictureSize size{across * picture_width, down * picture_height};
  // An exact multiple needs no smoothing down, so no larger step is asked for.
  if (size.width == place.width && size.height == place.height) return own;
  return size;
}

}  // namespace zav::host
