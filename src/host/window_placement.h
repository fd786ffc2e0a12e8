// Where the picture goes on every host: the size of a window at --scale on a screen of a given
// size, and how a host whose scaling is done by a GPU or a browser gets the sharp picture.
//
// A window is `scale` times the picture's shape (640 x 400, or 640 x 480 for the CRT's 4:3).
// When that is larger than the screen, the window is at the largest scale that fits (1 when
// none does), and, where the scale was asked for, one line says so: the same words on every
// host. Inside a window the picture's place is place_picture's (picture_scaling.h).
//
// Sharp where the scaling is not ours: the picture drawn nearest at the next whole multiple at
// or above the place's size, then smoothed down (linear filtering) to the place. Smoothing down
// by less than a whole step mixes only the two pixels on either side of each edge, by about the
// share that area weighting gives them; smoothing up from a smaller multiple would blur every
// edge over a whole picture pixel.
#pragma once

#include <string>

#include "host/host_options.h"
#include "host/picture_scaling.h"

namespace zav::host {

struct WindowPlacement {
  int scale = 1;         // the scale taken
  int width = 0;         // the window's inner size at that scale
  int height = 0;
  std::string note;      // for standard error when the scale asked for was lowered; else empty
};

// The window for --scale `scale` (`given`: it was on the command line) on a screen whose usable
// area is screen_width x screen_height; a size of 0 or less is a screen not known, into which
// any window goes.
WindowPlacement place_window(int scale, bool given, Aspect aspect, int screen_width,
                             int screen_height, const Translation& translate = {});

// The largest scale up to the one asked for whose window fits into width x height (1 when none
// does).
int fitting_scale(int scale, Aspect aspect, int width, int height);

// The size at which a GPU or a browser draws the picture nearest before it smooths it down to
// `place` (each side the next whole multiple of the picture's, at least the picture's own);
// the picture's own size where no step between is wanted: nearest scaling, a whole multiple
// already, or a place smaller than the picture on both sides.
struct PictureSize {
  int width = 0, height = 0;
  bool operator==(const PictureSize&) const = default;
};
PictureSize sharp_prescale(PictureRect place, Scaling scaling);

}  // namespace zav::host
