#include "host/picture_scaling.h"

#include "area_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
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
  // Whole multiples only: the largest that fits, or the fit where not even one does.
  EXPECT_EQ(place_picture(1920, 1080, Aspect::square, Scaling::integer),
            (PictureRect{320, 140, 1280, 800}));
  EXPECT_EQ(place_picture(3840, 2160, Aspect::square, Scaling::integer),
            (PictureRect{320, 80, 3200, 2000}));
  EXPECT_EQ(place_picture(1920, 1080, Aspect::crt, Scaling::integer),
            (PictureRect{320, 60, 1280, 960}));
  EXPECT_EQ(place_picture(695, 390, Aspect::square, Scaling::integer),
            fit_picture(695, 390, Aspect::square));
  EXPECT_EQ(place_picture(1920, 1080, Aspect::square, Scaling::sharp),
            fit_picture(1920, 1080, Aspect::square));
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

TEST(PictureScaling, NearestCrtShapeRepeatsLinesAndLeavesTheBars) {
  const std::vector<uint32_t> picture = numbered_picture();
  const int w = 700, h = 500;  // 666 x 500 of the picture, bars of 17 columns at the sides
  const PictureRect rect = fit_picture(w, h, Aspect::crt);
  ASSERT_EQ(rect, (PictureRect{17, 0, 666, 500}));
  std::vector<uint32_t> area(static_cast<std::size_t>(w) * h, 0xDEAD);
  fill_outside(area.data(), w, w, h, rect, 0);
  PictureScaler scaler(Scaling::nearest);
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
TEST(PictureScaling, NearestTakesThePixelAtEachCentre) {
  const std::vector<uint32_t> picture = numbered_picture();
  const PictureRect rects[] = {{0, 0, 640, 400}, {3, 1, 1280, 800}, {1, 0, 1728, 1080},
                               {0, 0, 3456, 2160}, {5, 2, 666, 500}, {0, 0, 320, 200},
                               {0, 0, 97, 61}};
  for (const PictureRect& rect : rects) {
    const int pitch = rect.x + rect.width + 3;
    std::vector<uint32_t> area(static_cast<std::size_t>(pitch) * (rect.y + rect.height), 0xDEAD);
    PictureScaler scaler(Scaling::nearest);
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
  // 2.7 rows a line: lines 10 and 11 cover rows 27 to 32.4 of the 1080, so rows 27 to 32, the
  // last a blend with line 12; line 300 covers rows 810 to 812.7, the last a blend with 301.
  const std::vector<RowSpan> written = scaler.draw(picture, area.data(), pitch, rect);
  EXPECT_EQ(written, (std::vector<RowSpan>{{10 + 27, 6}, {10 + 810, 3}}));
  for (int y = 0; y < 1100; ++y) {
    const bool in_run = std::any_of(written.begin(), written.end(), [y](const RowSpan& span) {
      return y >= span.y && y < span.y + span.height;
    });
    EXPECT_EQ(area[static_cast<std::size_t>(y) * pitch + 100] != 0xDEAD, in_run) << y;
  }
  scaler.forget();  // a new surface: all of it again
  EXPECT_EQ(scaler.draw(picture, area.data(), pitch, rect),
            (std::vector<RowSpan>{{10, 1080}}));

  // At the picture's own size the lines go out as they are.
  PictureScaler same_size;
  std::vector<uint32_t> window(640 * 400);
  same_size.draw(picture, window.data(), 640, {0, 0, 640, 400});
  EXPECT_TRUE(same_size.draw(picture, window.data(), 640, {0, 0, 640, 400}).empty());
  picture[399 * 640 + 7] = 2;
  EXPECT_EQ(same_size.draw(picture, window.data(), 640, {0, 0, 640, 400}),
            (std::vector<RowSpan>{{399, 1}}));
  EXPECT_EQ(window[399 * 640 + 7], 2u);
}


// Told by the lines' versions, the scaler draws the lines whose versions moved, without looking
// at the pixels: a line whose pixels changed under an old version is left as it was (the
// versions are the truth), a version of 0 is always drawn, and a switch between the two ways
// draws everything once.
TEST(PictureScaling, LineVersionsSayWhichLinesAreDrawnAgain) {
  std::vector<uint32_t> picture = numbered_picture();
  std::vector<uint64_t> versions(400, 1);
  const PictureRect rect{0, 10, 1728, 1080};
  const std::size_t pitch = 1728;
  std::vector<uint32_t> area(pitch * 1100, 0);
  PictureScaler scaler;
  EXPECT_EQ(scaler.draw(picture, versions, area.data(), pitch, rect),
            (std::vector<RowSpan>{{10, 1080}}));
  EXPECT_TRUE(scaler.draw(picture, versions, area.data(), pitch, rect).empty());
  picture[5 * 640] = 7;  // new pixels, the same version: not looked at
  versions[10] = versions[11] = 2;
  versions[300] = 0;
  EXPECT_EQ(scaler.draw(picture, versions, area.data(), pitch, rect),
            (std::vector<RowSpan>{{10 + 27, 6}, {10 + 810, 3}}));
  EXPECT_EQ(scaler.draw(picture, versions, area.data(), pitch, rect),
            (std::vector<RowSpan>{{10 + 810, 3}}))
      << "a line of version 0 each time";
  EXPECT_EQ(scaler.draw(picture, area.data(), pitch, rect), (std::vector<RowSpan>{{10, 1080}}))
      << "from versions to comparing: all";
  EXPECT_EQ(scaler.draw(picture, versions, area.data(), pitch, rect),
            (std::vector<RowSpan>{{10, 1080}}))
      << "and back";
}

// Colours that differ in every channel from each pixel to the next, and from line to line: every
// edge of every picture pixel shows.
std::vector<uint32_t> noise_picture() {
  std::vector<uint32_t> picture(640 * 400);
  uint32_t state = 12345;
  for (uint32_t& p : picture) {
    state = state * 1664525u + 1013904223u;
    p = state >> 8;
  }
  return picture;
}

using testing::channel;

std::vector<uint32_t> area_reference(const std::vector<uint32_t>& picture, int w, int h) {
  return testing::area_reference(picture, 640, 400, w, h);
}

struct Drawn {
  std::vector<uint32_t> area;
  PictureRect rect;
  int pitch;
};

Drawn draw_at(const std::vector<uint32_t>& picture, int width, int height, Aspect aspect,
              Scaling scaling, const LineKernels& kernels) {
  Drawn d{std::vector<uint32_t>(static_cast<std::size_t>(width) * height, 0xDEAD),
          place_picture(width, height, aspect, scaling), width};
  PictureScaler scaler(scaling, kernels);
  scaler.draw(picture, d.area.data(), static_cast<std::size_t>(width), d.rect);
  return d;
}

uint32_t pixel_at(const Drawn& d, int x, int y) {
  return d.area[static_cast<std::size_t>(d.rect.y + y) * d.pitch + d.rect.x + x];
}

// Full screen on the screens people have, a settings preview (smaller than the picture), the
// CRT's shape, a window of an odd size, a single pixel; with the plain loops and the vector ones.
TEST(PictureScaling, SharpIsTheAreaWeightedPictureWithinThreeAChannel) {
  const std::vector<uint32_t> picture = noise_picture();
  struct Case {
    int width, height;
    Aspect aspect;
  };
  const Case cases[] = {{1920, 1080, Aspect::square}, {3840, 2160, Aspect::square},
                        {695, 390, Aspect::square},   {1920, 1080, Aspect::crt},
                        {640, 480, Aspect::crt},      {1001, 777, Aspect::square},
                        {2, 1, Aspect::square}};  // one pixel: the whole picture's mean
  for (const Case& c : cases) {
    const PictureRect rect = fit_picture(c.width, c.height, c.aspect);
    const std::vector<uint32_t> reference = area_reference(picture, rect.width, rect.height);
    for (const LineKernels* kernels : {&plain_line_kernels(), &best_line_kernels()}) {
      const Drawn d = draw_at(picture, c.width, c.height, c.aspect, Scaling::sharp, *kernels);
      int worst = 0;
      for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
          const uint32_t want = reference[static_cast<std::size_t>(y) * rect.width + x];
          const uint32_t got = pixel_at(d, x, y);
          for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(channel(got, ch) - channel(want, ch)));
          ASSERT_EQ(got >> 24, 0u);
        }
      }
      EXPECT_LE(worst, 3) << c.width << "x" << c.height << " " << kernels->name;
      // Bars untouched.
      if (rect.x > 0) {
        EXPECT_EQ(d.area[static_cast<std::size_t>(rect.y) * d.pitch + rect.x - 1], 0xDEADu);
      }
      if (rect.x + rect.width < c.width) {
        EXPECT_EQ(d.area[static_cast<std::size_t>(rect.y) * d.pitch + rect.x + rect.width], 0xDEADu);
      }
    }
  }
}

TEST(PictureScaling, SharpAndIntegerAreNearestAtWholeFactors) {
  const std::vector<uint32_t> picture = noise_picture();
  struct Case {
    int width, height;
    Aspect aspect;
    Scaling scaling;
  };
  const Case cases[] = {{640, 400, Aspect::square, Scaling::sharp},
                        {1280, 800, Aspect::square, Scaling::sharp},
                        {1920, 1200, Aspect::square, Scaling::sharp},
                        {2560, 1600, Aspect::square, Scaling::sharp},
                        {1920, 1080, Aspect::square, Scaling::integer},
                        {3840, 2160, Aspect::square, Scaling::integer}};
  for (const Case& c : cases) {
    for (const LineKernels* kernels : {&plain_line_kernels(), &best_line_kernels()}) {
      const Drawn got = draw_at(picture, c.width, c.height, c.aspect, c.scaling, *kernels);
      const int k = got.rect.width / 640;
      ASSERT_EQ(got.rect.width, 640 * k);
      ASSERT_EQ(got.rect.height, 400 * k);
      for (int y = 0; y < got.rect.height; ++y) {
        for (int x = 0; x < got.rect.width; ++x) {
          ASSERT_EQ(pixel_at(got, x, y), picture[static_cast<std::size_t>(y / k) * 640 + x / k])
              << c.width << "x" << c.height << " " << kernels->name << " at " << x << "," << y;
        }
      }
    }
  }
}

// Scaled up, a picture pixel is as wide as any other on screen: a black and white checkerboard
// gives, in every row of one picture line, white and black columns in runs whose lengths differ by at most one, and
// never two blended columns side by side (nearest gives runs of 2 and 3 at 2.7 times).
TEST(PictureScaling, SharpPixelsAreEvenlyWide) {
  std::vector<uint32_t> picture(640 * 400);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = ((i + i / 640) % 2 == 0) ? 0xFFFFFF : 0;
  const Drawn d = draw_at(picture, 1920, 1080, Aspect::square, Scaling::sharp, best_line_kernels());
  const AxisTaps rows = area_taps(400, d.rect.height);
  for (int y = 0; y < d.rect.height; y += 7) {
    if (rows.count[static_cast<std::size_t>(y)] != 1) continue;  // a row of blended lines
    int run = 0, shortest = 1 << 20, longest = 0, blends_in_a_row = 0;
    uint32_t colour = 1;  // none yet
    for (int x = 0; x < d.rect.width; ++x) {
      const uint32_t p = pixel_at(d, x, y);
      const bool unmixed = p == 0xFFFFFF || p == 0;
      if (!unmixed || p != colour) {  // a run ends
        if (run > 0 && x > run) {     // a whole one, not the first
          shortest = std::min(shortest, run);
          longest = std::max(longest, run);
        }
        run = 0;
      }
      if (unmixed) {
        colour = p;
        ++run;
        blends_in_a_row = 0;
      } else {
        colour = 1;
        ASSERT_LE(++blends_in_a_row, 1) << x << "," << y;
      }
    }
    EXPECT_GE(shortest, 1) << y;
    EXPECT_LE(longest - shortest, 1) << y;
  }
}

TEST(PictureScaling, AreaTapsAddUpAndCoverInOrder) {
  for (auto [sources, outputs] : {std::pair{640, 1728}, {400, 390}, {640, 97}, {400, 480}, {640, 1}, {400, 1}}) {
    const AxisTaps taps = area_taps(sources, outputs);
    ASSERT_EQ(taps.first.size(), static_cast<std::size_t>(outputs));
    for (int o = 0; o < outputs; ++o) {
      int sum = 0;
      for (int k = 0; k < taps.count[o]; ++k) sum += taps.weights[taps.at[o] + k];
      EXPECT_EQ(sum, 256) << sources << " to " << outputs << " at " << o;
      EXPECT_LE(taps.first[o] + taps.count[o], sources);
      if (o > 0) {
        EXPECT_GE(taps.first[o], taps.first[o - 1]);
      }
    }
  }
}

}  // namespace
}  // namespace zav::host
