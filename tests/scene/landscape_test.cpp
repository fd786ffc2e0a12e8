/*
 * Checks a landscape of layers that scroll right at different speeds. landscape_init fills the
 * rows using choose_column. landscape_draw first draws from the current offsets and values, then
 * advances the offsets and shifts a row by one column when its offset reaches the column width.
 * Several tests compare random seeds, so the number and order of the random numbers drawn are part
 * of the tested behaviour.
 */
#include "scene/landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "scene_fixture.h"

namespace zav {
namespace {

using testing::draws_between;
using testing::find_seed;
using testing::SceneFixture;

TEST(LayerTable, EveryLayerMovesOnByLessThanOneColumnAndSpansTheScreen) {
  const std::array<int, layer_count> span{644, 640, 640, 638, 650, 660, 640, 660, 624, 638};
  for (int i = 0; i < layer_count; ++i) {
    SCOPED_TRACE(i);
    // Offset and speed are both below the width, so their sum is below two widths and a layer
    // never needs more than one new column in a frame.
    EXPECT_LT(LayerTable[i].speed, LayerTable[i].width);
    EXPECT_LE(LayerTable[i].columns, column_slots);
    // The products are listed layer by layer because they differ, from 624 to 660.
    EXPECT_EQ(LayerTable[i].columns * LayerTable[i].width, span[i]);
  }
  EXPECT_EQ(column_top(0, 0), 216);
  // The top rises two lines for each step of the value: layer 9 has base 154, so value 19 gives
  // 154 + 216 - 38 = 332.
  EXPECT_EQ(column_top(9, 19), 154 + 216 - 38);
}

// Each layer's values, the numbers drawn for each, and how often each value comes.
TEST(ChooseColumn, ValuesDrawsAndChancesPerLayer) {
  struct Range {
    int low, high;
  };
  // The low end is twice the layer number but at most 16, which leaves room for four values. The
  // high end is the low end plus 15, but at most 19.
  const std::array<Range, layer_count> ranges{{{0, 15}, {2, 17}, {4, 19}, {6, 19}, {8, 19},
                                               {10, 19}, {12, 19}, {14, 19}, {16, 19},
                                               {16, 19}}};
  constexpr int samples = 64000;
  for (int layer = 0; layer < layer_count; ++layer) {
    SCOPED_TRACE(layer);
    SceneFixture f;
    f.scene.random.seed = 12345u + static_cast<uint32_t>(layer);
    std::map<int, int> seen;
    for (int n = 0; n < samples; ++n) {
      const RandomSource before = f.scene.random;
      const int value = choose_column(f.scene, layer);
      // With a limit of 3, a choice that drew more numbers gives -1 and fails the checks below.
      const int drawn = draws_between(before, f.scene.random, 3);
      ASSERT_GE(value, ranges[layer].low);
      ASSERT_LE(value, ranges[layer].high);
      if (layer >= 8) {
        ASSERT_EQ(drawn, 1);
      } else {
        ASSERT_TRUE(drawn == 2 || drawn == 3) << drawn;
      }
      ++seen[value];
    }
    EXPECT_EQ(static_cast<int>(seen.size()), ranges[layer].high - ranges[layer].low + 1);
    // The range the scene states for its checkers is the one choose_column keeps.
    EXPECT_EQ(column_values(layer).lowest, ranges[layer].low);
    EXPECT_EQ(column_values(layer).highest, ranges[layer].high);
    // Every value above the layer's own four comes with 1/64. Each own value comes with 13/64,
    // plus 1/256 for each value of 20 or more that is drawn again (layers 3 to 7); the front
    // layers take each of theirs with 1/4.
    for (const auto& [value, count] : seen) {
      // The wide choice spans 16 values from 2 x layer, of which 2 x layer - 4 lie above 19. Layer
      // 3 has two of these, so each of its own values is expected 64000 x 54 / 256 = 13500 times
      // and each other value 1000 times.
      const int redrawn = std::max(0, 2 * layer - 4);
      const double own = layer >= 8 ? 64.0 : 52.0 + redrawn;
      const bool is_own = value < ranges[layer].low + 4;
      const double expected = samples * (is_own ? own : 4.0) / 256.0;
      // The seeds are fixed, so the counts are the same on each run; the 12 percent allows for the
      // chance spread of these samples.
      EXPECT_NEAR(count, expected, expected * 0.12) << "value " << value;
    }
  }
}

TEST(ChooseColumn, AValueOfTwentyOrMoreIsDrawnAgainFromTheLayersOwnFour) {
  // Layer 3: r1 mod 4 = 0, then r2 mod 16 = 14 would give 20.
  const uint32_t seed = find_seed(
      [](const auto& r) { return r[0] % 4 == 0 && r[1] % 16 == 14; }, 3);
  // Replays the same seed to learn the third number. Its final state then shows that choose_column
  // drew three numbers and no more.
  RandomSource reference{seed};
  random_word(reference);
  random_word(reference);
  const uint16_t r3 = random_word(reference);

  SceneFixture f;
  f.scene.random.seed = seed;
  EXPECT_EQ(choose_column(f.scene, 3), 6 + r3 % 4);
  EXPECT_EQ(f.scene.random.seed, reference.seed);

  // r2 mod 16 = 13 gives 19, which stands, after two numbers.
  const uint32_t seed19 = find_seed(
      [](const auto& r) { return r[0] % 4 == 0 && r[1] % 16 == 13; }, 2);
  f.scene.random.seed = seed19;
  EXPECT_EQ(choose_column(f.scene, 3), 19);
  EXPECT_EQ(draws_between(RandomSource{seed19}, f.scene.random), 2);
}

TEST(LandscapeInit, FillsEachLayerLeftToRightInLayerOrderAndNothingBeyond) {
  SceneFixture f;
  // The second scene starts from the same seed and calls choose_column in the expected order.
  // Equal seeds at the end show that landscape_init drew nothing else.
  SceneFixture reference;
  f.scene.random.seed = reference.scene.random.seed = 777;
  // choose_column gives 0 to 19, so 99 marks a slot that was not written.
  for (auto& row : f.scene.column_value) row.fill(99);
  f.scene.layer_scroll.fill(5);

  landscape_init(f.scene);
  for (int i = 0; i < layer_count; ++i) {
    for (int j = 0; j < column_slots; ++j) {
      if (j < LayerTable[i].columns) {
        ASSERT_EQ(f.scene.column_value[i][j], choose_column(reference.scene, i)) << i << "," << j;
      } else {
        ASSERT_EQ(f.scene.column_value[i][j], 99) << i << "," << j;
      }
    }
  }
  EXPECT_EQ(f.scene.random.seed, reference.scene.random.seed);
  for (int16_t scroll : f.scene.layer_scroll) EXPECT_EQ(scroll, 0);
}

TEST(LandscapeDraw, DrawsEveryColumnAtItsOffsetHeightAndPatternBackToFront) {
  SceneFixture f;
  f.scene.random.seed = 4242;
  landscape_init(f.scene);
  f.scene.layer_scroll[6] = 30;
  // Copied first because the call changes both after drawing: layer 6 goes from 30 to its width of
  // 40, so its offset returns to 0 and its row shifts.
  const ColumnValue values = f.scene.column_value;
  const LayerScroll scroll = f.scene.layer_scroll;

  landscape_draw(f.scene, 1);
  std::size_t k = 0;
  for (int i = 0; i < layer_count; ++i) {
    for (int j = 0; j < LayerTable[i].columns; ++j, ++k) {
      ASSERT_LT(k, f.draws.size());
      const int v = values[i][j];
      const testing::DrawCall expected{scroll[i] + j * LayerTable[i].width,
                                       LayerTable[i].base + 216 - 2 * v, v + 13};
      ASSERT_EQ(f.draws[k], expected) << "layer " << i << " column " << j;
    }
  }
  EXPECT_EQ(k, f.draws.size());
}

TEST(LandscapeDraw, OffsetsRunUpToTheWidthThenShiftTheColumnsRight) {
  SceneFixture f;
  landscape_init(f.scene);
  std::vector<std::vector<int>> seen(layer_count);
  std::vector<std::vector<int>> shifted(layer_count);
  // 28 frames hold two full runs of layer 0 (width 14, speed 1) and seven of layer 6 (width 40,
  // speed 10).
  for (int frame = 1; frame <= 28; ++frame) {
    const ColumnValue before = f.scene.column_value;
    landscape_draw(f.scene, 0);
    for (int i = 0; i < layer_count; ++i) {
      seen[i].push_back(f.scene.layer_scroll[i]);
      const auto& now = f.scene.column_value[i];
      bool moved = true;
      // In a shift each column takes the value its left neighbour had. Column 0 is left out
      // because its value is new.
      for (int j = 1; j < LayerTable[i].columns; ++j) moved = moved && now[j] == before[i][j - 1];
      if (now != before[i] && moved) shifted[i].push_back(frame);
    }
  }
  EXPECT_EQ(std::vector<int>(seen[6].begin(), seen[6].begin() + 5),
            (std::vector<int>{10, 20, 30, 0, 10}));
  // The excess is carried over: 44 + 22 = 66, less the width of 58, leaves 8. Starting again from
  // 0 would make the layer jerk.
  EXPECT_EQ(std::vector<int>(seen[9].begin(), seen[9].begin() + 7),
            (std::vector<int>{22, 44, 8, 30, 52, 16, 38}));
  EXPECT_EQ(std::vector<int>(seen[0].begin(), seen[0].begin() + 15),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1}));
  // Layer 0 shifts every 14 frames, layer 6 every 4; a shift may look like none only when the
  // row was all one value, which these seeds do not give.
  EXPECT_EQ(shifted[0], (std::vector<int>{14, 28}));
  EXPECT_EQ(shifted[6], (std::vector<int>{4, 8, 12, 16, 20, 24, 28}));
  for (int i = 0; i < layer_count; ++i) {
    for (int s : seen[i]) {
      ASSERT_GE(s, 0);
      ASSERT_LT(s, LayerTable[i].width);
    }
  }
}

TEST(LandscapeDraw, TheColumnThatEntersIsDrawnAtTheLeftEdgeInTheNextFrame) {
  SceneFixture f;
  landscape_init(f.scene);
  // The fourteenth frame takes layer 0 to its width and back to 0, so slot 0 now holds a value
  // that has not been drawn yet.
  for (int frame = 0; frame < 14; ++frame) landscape_draw(f.scene, 0);
  ASSERT_EQ(f.scene.layer_scroll[0], 0);
  const int entered = f.scene.column_value[0][0];
  f.draws.clear();
  landscape_draw(f.scene, 0);
  ASSERT_FALSE(f.draws.empty());
  EXPECT_EQ(f.draws[0], (testing::DrawCall{0, 216 - 2 * entered, entered + 13}));
}

TEST(LandscapeDraw, FrontLayersDrawOneNumberPerNewColumn) {
  SceneFixture f;
  landscape_init(f.scene);
  // Move every layer but 9 far from its next shift, and layer 9 onto it.
  for (int i = 0; i < layer_count; ++i) f.scene.layer_scroll[i] = 0;
  f.scene.layer_scroll[9] = 40;  // 40 + 22 = 62 >= 58: one shift
  const RandomSource before = f.scene.random;
  landscape_draw(f.scene, 0);
  // Layers at offset 0 cannot reach their width in one step, so the single number drawn belongs to
  // layer 9.
  EXPECT_EQ(draws_between(before, f.scene.random), 1);
  EXPECT_EQ(f.scene.layer_scroll[9], 4);
}

}  // namespace
}  // namespace zav
