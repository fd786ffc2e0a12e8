/*
 * Checks two four-digit displays: the clock, which slides down and up the screen, and the frame
 * count, which stays on the top line. The tests compare recorded draws, where the pattern number
 * of a digit is the digit itself. The clock's place is kept in the scene and the counts in
 * FrameState, so both carry over from one call to the next.
 */
#include "scene/clock_display.h"

#include <gtest/gtest.h>

#include <array>

#include "scene_fixture.h"

namespace zav {
namespace {

using testing::DrawCall;
using testing::SceneFixture;

// Digits stand 16 pixels apart from the left edge. DrawCall's opaque field stays false here, so a
// match also means that they went through canvas.draw.
std::vector<DrawCall> digits_at(int y, int d0, int d1, int d2, int d3) {
  return {{0, y, d0}, {16, y, d1}, {32, y, d2}, {48, y, d3}};
}

TEST(ClockDraw, ShowsHoursAndMinutesAsFourDigits) {
  struct Case {
    int a, b;
    std::array<int, 4> digits;
  };
  const Case cases[] = {{9, 5, {0, 9, 0, 5}}, {0, 0, {0, 0, 0, 0}}, {23, 59, {2, 3, 5, 9}},
                        {12, 34, {1, 2, 3, 4}}, {0, 56, {0, 0, 5, 6}}};
  for (const Case& c : cases) {
    SceneFixture f;
    clock_draw(f.scene, static_cast<int16_t>(c.a), static_cast<int16_t>(c.b), 0);
    EXPECT_EQ(f.draws, digits_at(0, c.digits[0], c.digits[1], c.digits[2], c.digits[3]))
        << c.a << ":" << c.b;
  }
}

TEST(ClockDraw, SlidesDownAndUpOneLineAFrameRepeatingEvery770Frames) {
  SceneFixture f;
  std::vector<int> lines;
  for (int frame = 0; frame < 2 * 770 + 2; ++frame) {
    f.draws.clear();
    clock_draw(f.scene, 12, 0, static_cast<int16_t>(frame % 60));
    ASSERT_EQ(f.draws.size(), 4u);
    lines.push_back(f.draws[0].y);
  }
  // Down from 0 to 384, 384 twice, up to 0, 0 twice.
  for (int k = 0; k < 770; ++k) {
    // Both turning lines are drawn twice, which makes a round trip 2 x 385 = 770 frames: k = 385
    // still gives 384, k = 386 gives 383 and k = 769 gives 0.
    const int expected = k <= 384 ? k : (k == 385 ? 384 : 384 - (k - 385));
    ASSERT_EQ(lines[k], expected) << k;
    ASSERT_EQ(lines[k + 770], expected) << k;
  }
  EXPECT_EQ(lines[769], 0);
  EXPECT_EQ(lines[770], 0);
  EXPECT_EQ(lines[771], 1);
}

TEST(ClockDraw, AStepOfMinusOneKeepsThePlace) {
  SceneFixture f;
  // Starts midway and moving up, so a changed line or a reset direction would show.
  f.scene.clock = Clock{0, 200, -1};
  clock_draw(f.scene, 1, 2, clock_keep_place);
  EXPECT_EQ(f.scene.clock.y, 200);
  EXPECT_EQ(f.scene.clock.direction, -1);
  EXPECT_EQ(f.draws, digits_at(200, 0, 1, 0, 2));
}

TEST(FrameCountDraw, ShowsTheCountTakenAsFourDigitsInPlace) {
  struct Case {
    uint16_t count;
    std::array<int, 4> digits;
  };
  // Above 9999 the four digits show 9999.
  const Case cases[] = {{1234, {1, 2, 3, 4}}, {56, {0, 0, 5, 6}}, {0, {0, 0, 0, 0}},
                        {9999, {9, 9, 9, 9}}, {10000, {9, 9, 9, 9}}, {65535, {9, 9, 9, 9}}};
  for (const Case& c : cases) {
    SceneFixture f;
    FrameState state;
    state.shown_count = c.count;
    // Second 7 is no multiple of ten, so no new count is taken and the one set above is shown.
    frame_count_draw(f.scene, state, 7);
    EXPECT_EQ(f.draws, digits_at(0, c.digits[0], c.digits[1], c.digits[2], c.digits[3]))
        << c.count;
    // The limit of 9999 applies to the digits only; a stored 65535 stays 65535.
    EXPECT_EQ(state.shown_count, c.count);
    EXPECT_EQ(f.scene.clock.y, 0);
  }
}

TEST(FrameCountDraw, TakesTheCountOnlyOnEnteringASecondThatIsAMultipleOfTen) {
  SceneFixture f;
  FrameState state;
  struct Frame {
    int second;
    int shown;  // shown_count after the frame
  };
  // Started on second 0: no count until the seconds have left a multiple of ten and come back.
  // From 19 the loop is so slow that it skips 20; the next count covers more than 20 seconds.
  const Frame frames[] = {{0, 0},  {0, 0},  {1, 0},  {5, 0},  {10, 4}, {10, 4},
                          {11, 4}, {19, 4}, {21, 4}, {29, 4}, {30, 6}, {31, 6}};
  for (const Frame& frame : frames) {
    frame_count_draw(f.scene, state, static_cast<int16_t>(frame.second));
    // Raised after the draw, so the frame that takes a count belongs to the next one: the frames
    // at 10, 10, 11, 19, 21 and 29 make the 6 taken at 30.
    state.frame_count = static_cast<uint16_t>(state.frame_count + 1);  // as the loop does
    ASSERT_EQ(state.shown_count, frame.shown) << "second " << frame.second;
  }
}

}  // namespace
}  // namespace zav
