#include "host/picture_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace zav::host {
namespace {

TEST(PictureScaling, FitKeepsTheShapeAndCentres) {
  struct Case {
    int width, height;
    Aspect aspect;
    PictureRect expected;
  };
  const Case cases[] = {
      {1280, 800, Aspect::square, {0, 0, 1280, 800}},      // the default window, exact
      {640, 400, Aspect::square, {0, 0, 640, 400}},
      {1280, 1024, Aspect::square, {0, 112, 1280, 800}},   // 5:4 screen: bars above and below
      {1920, 1080, Aspect::square, {96, 0, 1728, 1080}},   // 16:9: bars at the sides
      {1280, 960, Aspect::crt, {0, 0, 1280, 960}},
      {1280, 1024, Aspect::crt, {0, 32, 1280, 960}},       // as xscreensaver's 5:4 root
      {1920, 1080, Aspect::crt, {240, 0, 1440, 1080}},
      {200, 150, Aspect::square, {0, 12, 200, 125}},       // a settings preview
      {1, 1, Aspect::square, {0, 0, 1, 1}},
      {0, 400, Aspect::square, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_picture(c.width, c.height, c.aspect), c.expected) << c.width << "x" << c.height;
  }
  EXPECT_EQ(window_rect(2, Aspect::square), (PictureRect{0, 0, 1280, 800}));
  EXPECT_EQ(window_rect(1, Aspect::crt), (PictureRect{0, 0, 640, 480}));
}

// A picture where every pixel tells its own place: x in the low bits, y above.
std::vector<uint32_t> numbered_picture() {
  std::vector<uint32_t> picture(640 * 400);
  for (uint32_t y = 0; y < 400; ++y) {
    for (uint32_t x = 0; x < 640; ++x) picture[y * 640 + x] = (y << 10) | x;
  }
  return picture;
}

uint32_t source_x(uint32_t pixel) { return pixel & 0x3FF; }
uint32_t source_y(uint32_t pixel) { return pixel >> 10; }

TEST(PictureScaling, IntegerScaleRepeatsEveryPixelExactly) {
  const std::vector<uint32_t> picture = numbered_picture();
  for (int scale : {1, 2, 3}) {
    const int w = 640 * scale, h = 400 * scale;
    std::vector<uint32_t> area(static_cast<std::size_t>(w) * h, 0xDEAD);
    PictureScaler scaler;
    scaler.draw(picture, area.data(), static_cast<std::size_t>(w), {0, 0, w, h});
    for (int y = 0; y < h; y += 7) {
      for (int x = 0; x < w; x += 5) {
        const uint32_t p = area[static_cast<std::size_t>(y) * w + x];
        ASSERT_EQ(source_x(p), static_cast<uint32_t>(x / scale)) << scale;
        ASSERT_EQ(source_y(p), static_cast<uint32_t>(y / scale)) << scale;
      }
    }
  }
}

TEST(PictureScaling, CrtShapeStretchesLinesOnlyAndLeavesTheBars) {
  const std::vector<uint32_t> picture = numbered_picture();
  const int w = 700, h = 500;  // 666 x 500 of the picture, bars of 17 columns at the sides
  const PictureRect rect = fit_picture(w, h, Aspect::crt);
  ASSERT_EQ(rect, (PictureRect{17, 0, 666, 500}));
  std::vector<uint32_t> area(static_cast<std::size_t>(w) * h, 0xDEAD);
  fill_outside(area.data(), w, w, h, rect, 0);
  PictureScaler scaler;
  scaler.draw(picture, area.data(), w, rect);
  // Every source line appears, in order, once or twice (500 / 400 = 1.25).
  uint32_t previous = 0;
  int repeats = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const uint32_t line = source_y(area[static_cast<std::size_t>(y) * w + rect.x]);
    if (y == rect.y) {
      EXPECT_EQ(line, 0u);
    } else if (line == previous) {
      ASSERT_LE(++repeats, 2);
    } else {
      ASSERT_EQ(line, previous + 1);
      repeats = 0;
    }
    previous = line;
  }
  EXPECT_EQ(previous, 399u);
  // Bars black, nothing written past the rectangle.
  EXPECT_EQ(area[0], 0u);
  EXPECT_EQ(area[static_cast<std::size_t>(rect.y + 5) * w + rect.x - 1], 0u);
  EXPECT_EQ(source_x(area[static_cast<std::size_t>(rect.y + 5) * w + rect.x + rect.width - 1]),
            639u);
  EXPECT_EQ(area[static_cast<std::size_t>(rect.y + 5) * w + rect.x + rect.width], 0u);
  EXPECT_EQ(area.back(), 0u);
}

}  // namespace
}  // namespace zav::host
