/*
 * Checks the cycle of day and night, eight phases of 255 frames each. sky_advance moves FrameState
 * on by one frame: colour, dimming, phase, and the place of the sun or moon on its arc. sky_draw
 * turns that state into a picture, while sky_start and sky_set_palette turn it into palette entry
 * 0 and the palette tone. The state carries over between calls, so the order and number of
 * sky_advance calls decide what a test sees.
 */
#include "scene/sky.h"

#include <gtest/gtest.h>

#include <utility>

#include "scene_fixture.h"

namespace zav {
namespace {

using testing::DrawCall;
using testing::SceneFixture;

TEST(SkyBodyPosition, FollowsTheArc) {
  struct Case {
    int arc;
    SkyPoint at;
  };
  const Case cases[] = {{0, {85, 204}},    {1, {85, 204}},    {2, {86, 203}},
                        {255, {212, 117}}, {510, {340, 80}},  {511, {340, 80}},
                        {765, {467, 117}}, {1019, {594, 203}}};
  for (const Case& c : cases) {
    EXPECT_EQ(sky_body_position(static_cast<int16_t>(c.arc)), c.at) << c.arc;
  }
}

TEST(SkyTone, StepsOnceEveryEightDimmingValues) {
  // The tone is 100 - dim / 8 in whole numbers: 248 and 255 both give 31, so 69.
  const std::pair<int, int> cases[] = {{256, 68}, {255, 69}, {248, 69}, {247, 70},
                                       {7, 100},  {1, 100},  {511, 37}};
  for (auto [dim, tone] : cases) EXPECT_EQ(sky_tone(static_cast<int16_t>(dim)), tone) << dim;
}

TEST(SkyAdvance, EachPhaseEndsWithItsColourAndTone) {
  struct PhaseEnd {
    int red, green, blue, tone;
  };
  // The state is not reset between phases, so each row is also the starting point of the next.
  const PhaseEnd ends[8] = {{255, 0, 255, 100}, {0, 0, 255, 100}, {0, 255, 255, 100},
                            {0, 0, 255, 100},   {255, 0, 255, 100}, {0, 0, 0, 68},
                            {0, 0, 0, 37},      {0, 0, 0, 68}};
  FrameState state;
  for (int phase = 0; phase < 8; ++phase) {
    SCOPED_TRACE(phase);
    for (int frame = 0; frame < 255; ++frame) {
      ASSERT_EQ(state.sky_phase, phase);
      // Checked before each step, so the 255th step of a phase must already have moved to the next
      // one and set its frame count to 0.
      ASSERT_EQ(state.phase_frames, frame);
      sky_advance(state);
      ASSERT_GE(state.sky_red, 0);
      ASSERT_LE(state.sky_red, 255);
      ASSERT_GE(state.sky_dim, 1);
      ASSERT_LE(state.sky_dim, 511);
    }
    EXPECT_EQ(state.sky_red, ends[phase].red);
    EXPECT_EQ(state.sky_green, ends[phase].green);
    EXPECT_EQ(state.sky_blue, ends[phase].blue);
    EXPECT_EQ(sky_tone(state.sky_dim), ends[phase].tone);
  }
}

TEST(SkyAdvance, FirstCycleEndsAfter255FramesAndTheSunThenTheMoonStartTheirArcs) {
  FrameState state;
  for (int frame = 0; frame < 254; ++frame) sky_advance(state);
  EXPECT_TRUE(state.first_cycle);
  // A fresh state starts at 765, three quarters along an arc of 1020 positions, so 254 steps reach
  // the last position.
  EXPECT_EQ(state.arc_position, 765 + 254);
  sky_advance(state);  // end of phase 0: the day begins with the sun at the left
  EXPECT_FALSE(state.first_cycle);
  EXPECT_EQ(state.sky_phase, 1);
  EXPECT_EQ(state.arc_position, 0);
  EXPECT_EQ(state.body_select, 0);
  // One arc takes four phases, 4 x 255 = 1020 frames, so the sun is up during phases 1 to 4.
  for (int frame = 0; frame < 4 * 255 - 1; ++frame) sky_advance(state);
  EXPECT_EQ(state.arc_position, 1019);  // the sun at the right end
  sky_advance(state);
  EXPECT_EQ(state.sky_phase, 5);
  EXPECT_EQ(state.arc_position, 0);
  EXPECT_EQ(state.body_select, 1);
}

TEST(SkyAdvance, TheCycleRepeatsExactlyEvery2040Frames) {
  FrameState state;
  for (int frame = 0; frame < 2040; ++frame) sky_advance(state);
  FrameState expected;
  // Of the fields compared, only this one should differ from a fresh state after a full cycle.
  expected.first_cycle = false;
  auto same = [](const FrameState& a, const FrameState& b) {
    return a.sky_red == b.sky_red && a.sky_green == b.sky_green && a.sky_blue == b.sky_blue &&
           a.sky_dim == b.sky_dim && a.sky_phase == b.sky_phase &&
           a.phase_frames == b.phase_frames && a.arc_position == b.arc_position &&
           a.body_select == b.body_select && a.first_cycle == b.first_cycle;
  };
  EXPECT_TRUE(same(state, expected));
  // No match in these 2039 frames shows that 2040 is the shortest period and not a multiple of
  // one.
  for (int frame = 0; frame < 2039; ++frame) {
    sky_advance(state);
    ASSERT_FALSE(same(state, expected)) << frame;
  }
  sky_advance(state);
  EXPECT_TRUE(same(state, expected));
}

TEST(SkyDraw, TitleDuringTheFirstCycleThenTheSunOrMoonOnItsArc) {
  SceneFixture f;
  FrameState state;
  state.arc_position = 2;
  state.body_select = 0;
  sky_draw(f.scene, state);
  state.first_cycle = false;
  sky_draw(f.scene, state);
  state.body_select = 1;
  state.arc_position = 510;
  sky_draw(f.scene, state);
  // The title stands at its own place although the arc position is already 2; the position counts
  // only once the first cycle is over.
  EXPECT_EQ(f.draws, (std::vector<DrawCall>{{288, 110, 33}, {86, 203, 11}, {340, 80, 12}}));
}

TEST(SkyPalette, StartAndPerFrameColourAndTone) {
  SceneFixture f;
  f.pc98.current_palette[0] = {9, 9, 9};
  FrameState state;
  sky_start(f.scene, state);
  EXPECT_EQ(f.pc98.current_palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(f.pc98.palette_tone, 64);

  SceneFixture bench;
  // Set away from the 64 of a normal start, so a benchmark start that applied that tone would be
  // noticed.
  bench.pc98.palette_tone = 100;
  state.benchmark = true;
  sky_start(bench.scene, state);
  EXPECT_EQ(bench.pc98.current_palette[0], (Rgb{0, 0, 255}));
  EXPECT_EQ(bench.pc98.palette_tone, 100);

  state.benchmark = false;
  state.sky_red = 200;
  state.sky_green = 17;
  state.sky_blue = 255;
  state.sky_dim = 300;
  sky_set_palette(f.scene, state);
  EXPECT_EQ(f.pc98.current_palette[0], (Rgb{200, 17, 255}));
  // 300 / 8 is cut to 37, which leaves a tone of 63.
  EXPECT_EQ(f.pc98.palette_tone, 100 - 300 / 8);
}

}  // namespace
}  // namespace zav
