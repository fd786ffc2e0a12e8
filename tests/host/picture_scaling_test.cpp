#include "host/picture_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Every pixel of the rect against the nearest-neighbour sample at its centre, for the ways the
// lines are built: the picture's own width, twice it, wide odd sizes, narrow ones.
TEST(PictureScaling, EveryPixelIsTheSampleAtItsCentre) {
  const std::vector<uint32_t> picture = numbered_picture();
  const PictureRect rects[] = {{0, 0, 640, 400}, {3, 1, 1280, 800}, {1, 0, 1728, 1080},
                               {0, 0, 3456, 2160}, {5, 2, 666, 500}, {0, 0, 320, 200},
                               {0, 0, 97, 61}};
  for (const PictureRect& rect : rects) {
    const int pitch = rect.x + rect.width + 3;
    std::vector<uint32_t> area(static_cast<std::size_t>(pitch) * (rect.y + rect.height), 0xDEAD);
    PictureScaler scaler;
    const std::vector<RowSpan> written = scaler.draw(picture, area.data(), pitch, rect);
    EXPECT_EQ(written, (std::vector<RowSpan>{{rect.y, rect.height}})) << rect.width;
    for (int y = 0; y < rect.height; ++y) {
      const auto sy = static_cast<uint32_t>((2 * y + 1) * 400 / (2 * rect.height));
      const uint32_t* row = area.data() + static_cast<std::size_t>(rect.y + y) * pitch;
      if (rect.x > 0) {
        ASSERT_EQ(row[rect.x - 1], 0xDEADu) << "nothing before the rect";
      }
      for (int x = 0; x < rect.width; ++x) {
        const auto sx = static_cast<uint32_t>((2 * int64_t{x} + 1) * 640 / (2 * rect.width));
        ASSERT_EQ(row[rect.x + x], (sy << 10) | sx) << rect.width << "x" << rect.height << " at "
                                                    << x << "," << y;
      }
      ASSERT_EQ(row[rect.x + rect.width], 0xDEADu) << "nothing past the rect";
    }
  }
}

TEST(PictureScaling, OnlyTheLinesThatChangedAreDrawnAgain) {
  std::vector<uint32_t> picture = numbered_picture();
  const PictureRect rect{0, 10, 1728, 1080};
  const std::size_t pitch = 1728;
  std::vector<uint32_t> area(pitch * 1100, 0);
  PictureScaler scaler;
  scaler.draw(picture, area.data(), pitch, rect);
  std::fill(area.begin(), area.end(), 0xDEAD);  // what is drawn again shows

  EXPECT_TRUE(scaler.draw(picture, area.data(), pitch, rect).empty()) << "nothing changed";
  picture[10 * 640 + 5] = 1;  // line 10
  picture[11 * 640] = 1;      // line 11, next to it: one run
  picture[300 * 640 + 639] = 1;
  // Lines 10 and 11 cover rows 27 to 31 of the 1080 (2.7 rows a line), line 300 row 810 on.
  const std::vector<RowSpan> written = scaler.draw(picture, area.data(), pitch, rect);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].y, 10 + 27);
  EXPECT_EQ(written[0].height, 5);
  EXPECT_EQ(written[1].y, 10 + 810);
  for (int y = 0; y < 1100; ++y) {
    const bool in_run = (y >= written[0].y && y < written[0].y + written[0].height) ||
                        (y >= written[1].y && y < written[1].y + written[1].height);
    EXPECT_EQ(area[static_cast<std::size_t>(y) * pitch + 100] != 0xDEAD, in_run) << y;
  }
  scaler.forget();  // a new surface: all of it again
  EXPECT_EQ(scaler.draw(picture, area.data(), pitch, rect),
            (std::vector<RowSpan>{{10, 1080}}));

  // At the picture's own size the area itself is what was drawn last.
  PictureScaler same_size;
  std::vector<uint32_t> window(640 * 400);
  same_size.draw(picture, window.data(), 640, {0, 0, 640, 400});
  EXPECT_TRUE(same_size.draw(picture, window.data(), 640, {0, 0, 640, 400}).empty());
  picture[399 * 640 + 7] = 2;
  EXPECT_EQ(same_size.draw(picture, window.data(), 640, {0, 0, 640, 400}),
            (std::vector<RowSpan>{{399, 1}}));
  EXPECT_EQ(window[399 * 640 + 7], 2u);
}

}  // namespace
}  // namespace zav::host
