// Checks a capture of the screen against area-weighted scaling of the picture on it:
//
//   capture_check CAPTURE.png [4:3] [WITHIN]
//
// The picture's place is the fit of its shape, centred. The 640 x 400 picture is rebuilt from
// the capture itself, from the centre of each picture pixel's footprint (scaled up by 2 or more,
// that screen pixel lies wholly inside the footprint, so it is the picture pixel unblended); the
// capture must then equal the area-weighted scaling of that picture within WITHIN per channel
// (3 by default: where the host scales; a GPU's smoothing is given more). The
// picture must have edges for that to mean anything: a capture with few colours, or one in which
// no pixel differs from nearest-neighbour scaling, fails too. Prints what it found.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "area_reference.h"
#include "host/picture_scaling.h"
#include "png_reader.h"

using zav::host::Aspect;
using zav::host::PictureRect;
using zav::host::testing::area_reference;
using zav::host::testing::channel;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: capture_check CAPTURE.png [4:3] [WITHIN]\n");
    return 2;
  }
  const auto capture = zav::host::testing::read_png(argv[1]);
  if (capture.width == 0) {
    std::fprintf(stderr, "capture_check: %s is no PNG\n", argv[1]);
    return 2;
  }
  Aspect aspect = Aspect::square;
  int within = 3;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "4:3") {
      aspect = Aspect::crt;
    } else {
      within = std::atoi(argv[i]);
    }
  }
  const PictureRect r = zav::host::fit_picture(capture.width, capture.height, aspect);
  if (r.width < 2 * 640 || r.height < 2 * 400) {
    std::fprintf(stderr, "capture_check: the picture is %dx%d, less than twice its size\n", r.width,
                 r.height);
    return 2;
  }
  std::vector<uint32_t> picture(640 * 400);
  std::vector<uint32_t> nearest(static_cast<std::size_t>(r.width) * r.height);
  std::set<uint32_t> colours;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int cx = r.x + static_cast<int>((x + 0.5) * r.width / 640);
      const int cy = r.y + static_cast<int>((y + 0.5) * r.height / 400);
      picture[static_cast<std::size_t>(y) * 640 + x] = capture.at(cx, cy) & 0xFFFFFF;
      colours.insert(picture[static_cast<std::size_t>(y) * 640 + x]);
    }
  }
  const std::vector<uint32_t> want = area_reference(picture, 640, 400, r.width, r.height);
  int worst = 0;
  long off = 0, blended = 0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const uint32_t got = capture.at(r.x + x, r.y + y);
      const uint32_t w = want[static_cast<std::size_t>(y) * r.width + x];
      const uint32_t n = picture[static_cast<std::size_t>((2 * y + 1) * 400 / (2 * r.height)) * 640 +
                                 (2 * x + 1) * 640 / (2 * r.width)];
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(channel(got, c) - channel(w, c)));
      worst = std::max(worst, d);
      off += d > within ? 1 : 0;
      blended += (got & 0xFFFFFF) != n ? 1 : 0;
    }
  }
  std::printf("capture_check: %dx%d picture at %d,%d, %zu colours, %ld pixels differ from nearest, "
              "worst difference from area-weighted %d, %ld pixels over %d\n",
              r.width, r.height, r.x, r.y, colours.size(), blended, worst, off, within);
  if (colours.size() < 4 || blended == 0) {
    std::fprintf(stderr, "capture_check: too plain a picture to tell\n");
    return 1;
  }
  return off == 0 ? 0 : 1;
}
