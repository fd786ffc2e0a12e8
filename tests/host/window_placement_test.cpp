/*
 * Checks the arithmetic that sizes a window and its intermediate picture, without opening a
 * window. place_window lowers the wanted scale until the window fits the screen and may explain
 * this in a note. sharp_prescale gives the size to which the 640 x 400 picture is enlarged before
 * it is smoothed down to its place.
 */
#include "host/window_placement.h"

#include <gtest/gtest.h>

namespace zav::host {
namespace {

TEST(WindowPlacement, TakesTheLargestScaleWhoseWindowFitsTheScreen) {
  struct Case {
    int scale;
    Aspect aspect;
    int width, height;
    int expected;
  };
  const Case cases[] = {
      {2, Aspect::square, 1280, 800, 2},   // exactly
      {3, Aspect::square, 1280, 1024, 2},
      {8, Aspect::square, 1920, 1080, 2},  // 1920x1200 is one line too many at 3
      {8, Aspect::square, 2560, 1600, 4},
      {8, Aspect::crt, 1920, 1080, 2},     // 4:3: 640x480 a step
      {3, Aspect::crt, 1920, 1440, 3},
      {4, Aspect::square, 1279, 2000, 1},  // too narrow for 2
      {2, Aspect::square, 320, 200, 1},    // nothing fits: the smallest
      {1, Aspect::square, 4000, 4000, 1},  // never more than asked
      {3, Aspect::square, 0, 0, 3},        // a screen not known: as asked
  };
  // The second argument says that the user asked for this scale, so a note must appear exactly
  // when the result is lower. A step is 640 x 400, or 640 x 480 for the crt aspect.
  for (const Case& c : cases) {
    const WindowPlacement p = place_window(c.scale, true, c.aspect, c.width, c.height);
    EXPECT_EQ(p.scale, c.expected) << c.scale << " in " << c.width << "x" << c.height;
    EXPECT_EQ(p.width, 640 * c.expected);
    EXPECT_EQ(p.height, (c.aspect == Aspect::crt ? 480 : 400) * c.expected);
    EXPECT_EQ(p.note.empty(), p.scale == c.scale);
  }
}

TEST(WindowPlacement, SaysSoOnlyWhenTheScaleAskedForIsLowered) {
  EXPECT_EQ(place_window(3, true, Aspect::square, 1280, 1024).note,
            "zav: a window at scale 3 (1920x1200) is larger than the screen (1280x1024): scale 2");
  // The same scale and screen as above, but as a default it is not worth a message.
  EXPECT_EQ(place_window(3, false, Aspect::square, 1280, 1024).note, "");  // the default's
  EXPECT_EQ(place_window(2, true, Aspect::square, 1280, 1024).note, "");
}

TEST(SharpPrescale, DrawsAtTheNextWholeMultipleAndSmoothsDown) {
  struct Case {
    PictureRect place;
    Scaling scaling;
    PictureSize expected;
  };
  // Each axis is rounded up on its own: 1280 x 960 is 2 times the width and 2.4 times the height,
  // so the step is 2 x 640 by 3 x 400. The multiple is never below 1, which covers small and empty
  // places. A result of 640 x 400 means no enlargement first.
  const Case cases[] = {
      {{96, 0, 1728, 1080}, Scaling::sharp, {1920, 1200}},      // 2.7: from 3
      {{0, 0, 1280, 800}, Scaling::sharp, {640, 400}},          // whole: no step
      {{0, 0, 1280, 800}, Scaling::integer, {640, 400}},
      {{96, 0, 1728, 1080}, Scaling::nearest, {640, 400}},      // nearest: straight
      {{0, 60, 1280, 960}, Scaling::sharp, {1280, 1200}},       // 4:3 at 2: 2.4 down
      {{0, 0, 2880, 2160}, Scaling::sharp, {3200, 2400}},       // 4.5: from 5
      {{0, 0, 320, 200}, Scaling::sharp, {640, 400}},           // smaller: smoothed down
      {{0, 0, 0, 0}, Scaling::sharp, {640, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sharp_prescale(c.place, c.scaling), c.expected) << c.place.width << "x" << c.place.height;
  }
}

}  // namespace
}  // namespace zav::host
