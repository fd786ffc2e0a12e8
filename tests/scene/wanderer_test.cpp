/*
 * Checks the wanderer's life from entry to removal: spawning, the update of each frame, the step,
 * drawing and erasing. The scene's random source decides what happens, so several tests search for
 * a seed whose first numbers force the wanted branch, then count the draws to pin how many numbers
 * are used. Positions are held per page: the update steps the drawing page from the position on
 * show, and after the pages are switched the end of the frame erases the new drawing page. Kind 0
 * means none is active; wanderer_leaving marks one that reached an edge and awaits removal.
 */
#include "scene/wanderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "scene_fixture.h"

namespace zav {
namespace {

using testing::draws_between;
using testing::DrawCall;
using testing::find_seed;
using testing::SceneFixture;

// A change comes when a number is a multiple of the divisor, so a tighter bound makes changes
// rarer: a climb bound of 4 gives (10 - 4) * 4 = 24, a bound of 1 gives 36. A bound of 10 would
// make the divisor 0, and the remainder undefined.
int climb_divisor(int kind) { return (10 - WandererKindTable[kind].climb_bound) * 4; }
int drift_divisor(int kind) { return (10 - WandererKindTable[kind].drift_bound) * 4; }

// A seed whose next step of this kind changes neither its climb nor its drift.
uint32_t quiet_step_seed(int kind) {
  // A quiet step draws two numbers, the first for the climb and the second for the drift. A climb
  // change would draw its amount in between and push the drift's number to third place.
  return find_seed(
      [kind](const auto& r) {
        return r[0] % climb_divisor(kind) != 0 && r[1] % drift_divisor(kind) != 0;
      },
      2);
}

TEST(WandererKindTable, ChangeChancesPerKind) {
  // Entry 0 is a filler, as kinds count from 1.
  const std::array<std::array<int, 2>, 7> chances{{{0, 0}, {36, 40}, {24, 36}, {24, 32}, {8, 8},
                                                   {36, 40}, {24, 24}}};
  for (int kind = 1; kind <= 6; ++kind) {
    EXPECT_EQ(climb_divisor(kind), chances[kind][0]) << kind;
    EXPECT_EQ(drift_divisor(kind), chances[kind][1]) << kind;
    // The horizontal movement never reverses.
    EXPECT_GE(WandererKindTable[kind].speed, WandererKindTable[kind].drift_bound) << kind;
  }
}

TEST(WandererSpawn, KindsEntriesAndStartValues) {
  SceneFixture f;
  f.scene.random.seed = 99;
  std::array<int, 7> kinds{};
  std::array<int, 6> entries{};
  constexpr int spawns = 36000;
  for (int n = 0; n < spawns; ++n) {
    const RandomSource before = f.scene.random;
    // A drift left over from an earlier wanderer must not survive the spawn, which the check for 0
    // below would show.
    f.scene.wanderer.drift = 5;
    wanderer_spawn(f.scene);
    ASSERT_EQ(draws_between(before, f.scene.random, 3), 3);
    const Wanderer& w = f.scene.wanderer;
    ASSERT_GE(w.kind, 1);
    ASSERT_LE(w.kind, 6);
    ASSERT_GE(w.entry, 0);
    ASSERT_LE(w.entry, 5);
    const WandererEntry& e = WandererEntryTable[w.entry];
    ASSERT_EQ(w.x, (std::array<int16_t, 2>{e.x, e.x}));
    ASSERT_EQ(w.y, (std::array<int16_t, 2>{e.y, e.y}));
    ASSERT_EQ(w.drift, 0);
    // The entry's vertical factor gives the climb its direction, or makes it 0 for an entry that
    // keeps its line.
    ASSERT_EQ(w.climb, e.vertical * WandererKindTable[w.kind].initial_climb);
    ++kinds[w.kind];
    ++entries[w.entry];
  }
  for (int kind = 1; kind <= 6; ++kind) {
    // Kinds 1 to 3 come up five times as often as kinds 4 to 6: the weights add up to 3 * 5 + 3 *
    // 1 = 18, so 36000 spawns should give about 10000 and 2000 of each. The seed is fixed, so the
    // 10 % margin cannot fail by chance.
    const double expected = spawns * (kind <= 3 ? 5 : 1) / 18.0;
    EXPECT_NEAR(kinds[kind], expected, expected * 0.1) << kind;
  }
  for (int count : entries) EXPECT_NEAR(count, spawns / 6.0, spawns / 60.0);
}

TEST(WandererUpdate, NoneEntersDuringTheFirstCycleButANumberIsDrawnEveryFrame) {
  SceneFixture f;
  FrameState state;
  ASSERT_TRUE(state.first_cycle);
  const RandomSource before = f.scene.random;
  // With one number in a hundred letting a wanderer in, about 20 entries would be expected in 2000
  // frames if the first cycle did not hold them back.
  for (int frame = 0; frame < 2000; ++frame) {
    wanderer_update(f.scene, state);
    ASSERT_EQ(f.scene.wanderer.kind, 0);
  }
  EXPECT_EQ(draws_between(before, f.scene.random, 2000), 2000);
}

TEST(WandererUpdate, EntersOnANumberThatIsAMultipleOfAHundredOnceTheFirstCycleIsOver) {
  const uint32_t enters = find_seed([](const auto& r) { return r[0] % 100 == 0; }, 1);
  const uint32_t stays = find_seed([](const auto& r) { return r[0] % 100 != 0; }, 1);
  FrameState state;
  state.first_cycle = false;

  SceneFixture f;
  f.scene.random.seed = stays;
  wanderer_update(f.scene, state);
  EXPECT_EQ(f.scene.wanderer.kind, 0);

  f.scene.random.seed = enters;
  wanderer_update(f.scene, state);
  EXPECT_NE(f.scene.wanderer.kind, 0);
  // One number decides the entry and three more go to the spawn; a step in the same frame would
  // draw at least two on top.
  EXPECT_EQ(draws_between(RandomSource{enters}, f.scene.random), 4);
  // It is not stepped in the frame in which it enters.
  const WandererEntry& e = WandererEntryTable[f.scene.wanderer.entry];
  EXPECT_EQ(f.scene.wanderer.x[1], e.x);
  EXPECT_EQ(f.scene.wanderer.y[1], e.y);
}

TEST(WandererUpdate, StartsFromThePositionOnShowAndStepsTheDrawingPage) {
  SceneFixture f;
  Wanderer& w = f.scene.wanderer;
  // Fields are kind, entry, x per page, y per page, drift and climb. Page 1 holds the stale
  // position (90, 140): stepping from that would give (92, 142), while stepping from page 0 gives
  // (100 + 2, 150 + 2).
  w = Wanderer{3, 0, {100, 90}, {150, 140}, 0, 2};
  f.scene.random.seed = quiet_step_seed(3);
  FrameState state;  // draws page 1 while page 0 is on show
  state.first_cycle = false;
  wanderer_update(f.scene, state);
  EXPECT_EQ(w.kind, 3);
  EXPECT_EQ(w.x, (std::array<int16_t, 2>{100, 102}));
  EXPECT_EQ(w.y, (std::array<int16_t, 2>{150, 152}));

  // Reaching an edge marks it as leaving.
  w = Wanderer{2, 0, {630, 0}, {100, 0}, 0, 0};
  // Kind 2 moves 8 to the right, so 630 becomes 638, beyond the edge, and is pulled back to it.
  f.scene.random.seed = quiet_step_seed(2);
  wanderer_update(f.scene, state);
  EXPECT_EQ(w.kind, wanderer_leaving);
  EXPECT_EQ(w.x[1], wanderer_right_edge);
}

TEST(WandererStep, MovesAndStopsAtTheFirstEdgeThatHolds) {
  struct Case {
    const char* what;
    Wanderer start;
    int x, y, result;
  };
  // The vertical edges are tested before the horizontal ones, and the first that holds ends the
  // test, so a step over two edges corrects y and leaves x at 638. A position exactly on an edge
  // still counts as inside and returns 0.
  const Case cases[] = {
      {"inside, moving right and down", {1, 0, {100, 0}, {100, 0}, 0, 4}, 104, 104, 0},
      {"below the lowest line", {1, 0, {100, 0}, {278, 0}, 0, 4}, 104, 280, 1},
      {"above the top", {2, 1, {300, 0}, {1, 0}, 0, -2}, 308, 0, 1},
      {"left of the left edge", {4, 3, {5, 0}, {100, 0}, 0, 0}, 0, 100, 1},
      {"right of 632", {2, 0, {630, 0}, {100, 0}, 0, 0}, 632, 100, 1},
      {"top and right at once: only y corrected", {2, 1, {630, 0}, {1, 0}, 0, -2}, 638, 0, 1},
      {"entering at 630 moving left is inside", {1, 3, {630, 0}, {100, 0}, 0, 0}, 626, 100, 0},
      {"exactly at 632 is inside", {3, 0, {630, 0}, {100, 0}, 0, 0}, 632, 100, 0},
      {"exactly on the lowest line is inside", {1, 0, {100, 0}, {276, 0}, 0, 4}, 104, 280, 0},
      {"exactly on line 0 is inside", {2, 1, {300, 0}, {2, 0}, 0, -2}, 308, 0, 0},
      {"exactly at x 0 is inside", {4, 3, {8, 0}, {100, 0}, 0, 0}, 0, 100, 0},
      {"drift against the speed stands still", {3, 0, {200, 0}, {100, 0}, -2, 0}, 200, 100, 0},
      {"entries 2 and 5 keep their line", {6, 5, {630, 0}, {180, 0}, 0, 0}, 626, 180, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture f;
    f.scene.wanderer = c.start;
    // Without a change the climb is not clamped either, which is why kind 1 can move by its entry
    // climb of 4 although its bound is 1.
    f.scene.random.seed = quiet_step_seed(c.start.kind);
    EXPECT_EQ(wanderer_step(f.scene, 0), c.result);
    EXPECT_EQ(f.scene.wanderer.x[0], c.x);
    EXPECT_EQ(f.scene.wanderer.y[0], c.y);
    EXPECT_EQ(f.scene.wanderer.x[1], 0);  // the other page's position is left alone
    EXPECT_EQ(draws_between(RandomSource{quiet_step_seed(c.start.kind)}, f.scene.random), 2);
  }
}

TEST(WandererStep, AChangeKeepsTheClimbAndDriftWithinTheirBounds) {
  // Kind 1 enters with climb 4 against a bound of 1; its first change brings it to 1.
  // Kind 6 enters with climb -8 against 4, and drifts up to 4.
  struct Case {
    int kind;
    int16_t climb, drift;
    int climb_after_low, climb_after_high;
  };
  // Kind 1 goes from 4 to between 3 and 5, clamped to 1; kind 6 from -8 to between -9 and -7,
  // clamped to -4. Kind 4 starts at 0, well inside its bound, so the change itself shows.
  const Case cases[] = {{1, 4, 0, 1, 1}, {6, -8, 4, -4, -4}, {4, 0, 0, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const uint32_t seed = find_seed(
        [&](const auto& r) {
          // With both changes taken, the numbers are used as climb chance, climb amount, drift
          // chance and drift amount, so the drift's chance is the third number.
          return r[0] % climb_divisor(c.kind) == 0 && r[2] % drift_divisor(c.kind) == 0;
        },
        4);
    // A second source with the same seed replays the four draws, skipping the two chances and
    // turning each amount into -1, 0 or 1.
    RandomSource reference{seed};
    random_word(reference);
    const int climb_change = random_word(reference) % 3 - 1;
    random_word(reference);
    const int drift_change = random_word(reference) % 3 - 1;

    SceneFixture f;
    f.scene.wanderer = Wanderer{static_cast<int16_t>(c.kind), 2, {300, 0}, {150, 0}, c.drift,
                                c.climb};
    f.scene.random.seed = seed;
    wanderer_step(f.scene, 0);
    const int bound = WandererKindTable[c.kind].climb_bound;
    const int drift_bound = WandererKindTable[c.kind].drift_bound;
    EXPECT_EQ(f.scene.wanderer.climb, std::clamp(c.climb + climb_change, -bound, bound));
    EXPECT_GE(f.scene.wanderer.climb, c.climb_after_low);
    EXPECT_LE(f.scene.wanderer.climb, c.climb_after_high);
    EXPECT_EQ(f.scene.wanderer.drift,
              std::clamp(c.drift + drift_change, -drift_bound, drift_bound));
    // Equal seeds mean that the step consumed the same four numbers as the replay, no more and no
    // fewer.
    EXPECT_EQ(f.scene.random.seed, reference.seed);
  }
}

TEST(WandererDraw, OnlyAnActiveWandererAtItsOwnLayerIsDrawn) {
  SceneFixture f;
  f.scene.wanderer = Wanderer{5, 0, {40, 60}, {70, 80}, 0, 0};  // kind 5 lives at layer 1
  // Ten layers are tried but one call is expected, with page 1's position (60, 80) rather than
  // page 0's (40, 70).
  for (int16_t layer = 0; layer < 10; ++layer) wanderer_draw(f.scene, 1, layer);
  EXPECT_EQ(f.draws, (std::vector<DrawCall>{{60, 80, 38}}));

  f.draws.clear();
  f.scene.wanderer.kind = wanderer_leaving;
  for (int16_t layer = 0; layer < 10; ++layer) wanderer_draw(f.scene, 0, layer);
  f.scene.wanderer.kind = 0;
  for (int16_t layer = 0; layer < 10; ++layer) wanderer_draw(f.scene, 0, layer);
  EXPECT_TRUE(f.draws.empty());
}

TEST(WandererErase, BlanksFourBlocksFromTheGridPointAtOrBeforeThePosition) {
  SceneFixture f;
  wanderer_erase(f.scene, 13, 21);
  // Both coordinates are rounded down to a multiple of 8, so 13 becomes 8 and 21 becomes 16; the
  // blocks then form a two by two square, row by row.
  EXPECT_EQ(f.draws, (std::vector<DrawCall>{{8, 16, 40, true},
                                            {16, 16, 40, true},
                                            {8, 24, 40, true},
                                            {16, 24, 40, true}}));
}

TEST(WandererEndFrame, ErasesOnTheNextDrawingPageAndRemovesALeavingWanderer) {
  FrameState state;
  state.draw_page = 0;  // the pages have been switched over
  state.display_page = 1;

  SceneFixture f;
  // The 99s belong to page 1. Erasing there by mistake would put the first block at (96, 96)
  // instead of (24, 40).
  f.scene.wanderer = Wanderer{wanderer_leaving, 0, {24, 99}, {40, 99}, 0, 0};
  wanderer_end_frame(f.scene, state);
  EXPECT_EQ(f.scene.wanderer.kind, 0);
  ASSERT_EQ(f.draws.size(), 4u);
  EXPECT_EQ(f.draws[0], (DrawCall{24, 40, 40, true}));

  f.draws.clear();
  f.scene.wanderer = Wanderer{2, 0, {24, 99}, {40, 99}, 0, 0};
  wanderer_end_frame(f.scene, state);
  // An active wanderer is erased in the same way but keeps its kind, since it will be drawn again
  // at a new position.
  EXPECT_EQ(f.scene.wanderer.kind, 2);
  EXPECT_EQ(f.draws.size(), 4u);

  f.draws.clear();
  f.scene.wanderer.kind = 0;
  wanderer_end_frame(f.scene, state);
  EXPECT_TRUE(f.draws.empty());
}

}  // namespace
}  // namespace zav
