// The saver's windows on several monitors: one per monitor at its place on the virtual screen
// (negative origins left of and above the main one), each with the picture placed by the
// host's rule for its own size.
#include "win/saver_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace zav::win {
namespace {

using host::Aspect;
using host::PictureRect;
using host::Scaling;

struct LayoutCase {
  const char* name;
  std::vector<ScreenArea> monitors;
  Aspect aspect;
  Scaling scaling;
  std::vector<PictureRect> pictures;  // one per window, in the monitors' order
};

TEST(SaverLayout, OneWindowPerMonitorEachPictureItsOwn) {
  const std::vector<LayoutCase> cases = {
      {"two: a 4K main one, a smaller one to its left and higher",
       {{0, 0, 3840, 2160}, {-1280, -200, 1280, 1024}},
       Aspect::square,
       Scaling::sharp,
       {{192, 0, 3456, 2160}, {0, 112, 1280, 800}}},
      {"three: above, left and main, 4:3, whole multiples",
       {{0, 0, 1920, 1080}, {-1024, 0, 1024, 768}, {0, -1200, 1600, 1200}},
       Aspect::crt,
       Scaling::integer,
       {{320, 60, 1280, 960}, {192, 144, 640, 480}, {160, 120, 1280, 960}}},
      {"a monitor smaller than the picture, nearest",
       {{0, 0, 800, 600}, {-320, -240, 320, 240}},
       Aspect::square,
       Scaling::nearest,
       {{0, 50, 800, 500}, {0, 20, 320, 200}}},
  };
  for (const LayoutCase& c : cases) {
    const std::vector<SaverWindow> windows = saver_windows(c.monitors, c.aspect, c.scaling);
    ASSERT_EQ(windows.size(), c.monitors.size()) << c.name;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      EXPECT_EQ(windows[i].area, c.monitors[i]) << c.name << ", window " << i;
      EXPECT_EQ(windows[i].picture, c.pictures[i]) << c.name << ", window " << i;
      const ScreenArea& m = c.monitors[i];
      EXPECT_EQ(windows[i].picture, host::place_picture(m.width, m.height, c.aspect, c.scaling))
          << c.name << ", window " << i;
    }
  }
}

TEST(SaverLayout, MonitorsOfNoSizeGetNoWindow) {
  const std::vector<ScreenArea> monitors = {{0, 0, 0, 1080}, {-800, 0, 800, 600}, {5, 5, 10, -1}};
  const std::vector<SaverWindow> windows = saver_windows(monitors, Aspect::square, Scaling::sharp);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].area, monitors[1]);
  EXPECT_TRUE(saver_windows({}, Aspect::square, Scaling::sharp).empty());
}

}  // namespace
}  // namespace zav::win
