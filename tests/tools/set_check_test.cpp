#include "set_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "saver_preview.h"
#include "saver_tables.h"

namespace bfnt::test {
namespace {

SetPattern block(int size, uint8_t colour, int inset = 0) {
  SetPattern p{size, size, 0, Pixels(static_cast<std::size_t>(size * size), 0), "set"};
  for (int y = inset; y < size - inset; ++y)
    for (int x = inset; x < size - inset; ++x) p.pixels[static_cast<std::size_t>(y * size + x)] = colour;
  return p;
}

// A set that keeps every rule: solid landscape blocks in colour 2 of the usual sizes, cream
// sky pictures, digits and wanderers that use green but no intensity.
PatternSet clean_set() {
  PatternSet set;
  for (int d = 0; d < 10; ++d) set.patterns.push_back(block(16, 6, 2));
  set.patterns.push_back(block(16, 0));
  set.patterns.push_back(block(16, 3, 3));  // sun
  set.patterns.push_back(block(16, 3, 4));  // moon
  for (int v = 0; v < 20; ++v) set.patterns.push_back(block(v < 4 ? 16 : v < 8 ? 24 : v < 12 ? 32 : v < 16 ? 48 : 64, 2));
  set.patterns.push_back(block(64, 1, 8));  // title
  for (int k = 0; k < 6; ++k) set.patterns.push_back(block(64, static_cast<uint8_t>(4 + k % 4), 12));
  set.patterns.push_back(block(64, 0));  // erase block
  set.palette_file = "set";
  return set;
}

void paint(PatternSet& set, int index, int x, int y, uint8_t colour) {
  SetPattern& p = set.patterns[static_cast<std::size_t>(index)];
  p.pixels[static_cast<std::size_t>(y * p.width + x)] = colour;
}

TEST(SetCheck, CleanSetPasses) {
  const CheckReport report = check_pattern_set(clean_set());
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
  EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
}

TEST(SetCheck, FindsWhatWouldLeaveTrailsOrGaps) {
  struct Case {
    const char* fault;
    std::function<void(PatternSet&)> spoil;
  };
  const Case cases[] = {
      {"pattern 3 pixel (8, 8) and 0 more: a digit uses intensity", [](auto& s) { paint(s, 3, 8, 8, 9); }},
      {"pattern 11 pixel (7, 7) and 0 more: the sky is cleared", [](auto& s) { paint(s, 11, 7, 7, 4); }},
      {"pattern 33 pixel (30, 30) and 0 more: the sky is cleared", [](auto& s) { paint(s, 33, 30, 30, 5); }},
      {"pattern 20 pixel (3, 3) and 0 more: landscape columns pass through the left strip",
       [](auto& s) { paint(s, 20, 3, 3, 10); }},
      // Value 3 is drawn at line 210 in layer 0, where a later column may stand lower.
      {"pattern 16 pixel (0, 0) and 15 more: green where a later frame may not cover it",
       [](auto& s) { for (int x = 0; x < 16; ++x) paint(s, 16, x, 0, 6); }},
      {"pattern 40 pixel (10, 10): the erase block must be colour 0", [](auto& s) { paint(s, 40, 10, 10, 1); }},
      {"pattern 24 is 24 pixels wide; layer 4 places its columns 26 apart",
       [](auto& s) { s.patterns[24] = block(24, 2); }},
      {"pattern 17 in layer 0 ends at line 215: sky shows", [](auto& s) { s.patterns[17] = block(8, 2); }},
      {"the set holds 33 patterns", [](auto& s) { s.patterns.resize(33); }},
  };
  for (const Case& c : cases) {
    PatternSet set = clean_set();
    c.spoil(set);
    const CheckReport report = check_pattern_set(set);
    bool found = false;
    for (const std::string& f : report.faults) found |= f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(found) << "no fault \"" << c.fault << "\"; first: "
                       << (report.faults.empty() ? "none" : report.faults.front());
  }
}

TEST(SetCheck, GreenInLowRowsOfTheBackLayerIsSafe) {
  const auto safe = green_safe_pixels(clean_set());
  ASSERT_EQ(safe.size(), 20u);
  EXPECT_TRUE(safe[0][0]);         // value 0: its top row at line 216 is always covered
  EXPECT_FALSE(safe[3][0]);        // value 3: line 210 may be sky in a later frame
  EXPECT_TRUE(safe[3][15 * 16]);   // but its bottom row is always covered
}

// The check and the preview must agree: what the check calls a trail shows as one.
TEST(SetCheck, TrailsThatTheCheckPredictsShowInThePreview) {
  const auto differing_frames = [](const PatternSet& set, bool speed_up) {
    PreviewOptions options;
    options.seed = 12345;
    options.speed_up = speed_up;
    SaverPreview saver(set, options);
    options.clear_all_planes = true;
    SaverPreview reference(set, options);
    int differing = 0;
    for (int f = 0; f < 300; ++f) {
      saver.run_frame();
      reference.run_frame();
      differing += saver.shown_colours() != reference.shown_colours();
    }
    return differing;
  };
  PatternSet set = clean_set();
  EXPECT_EQ(differing_frames(set, false), 0);
  for (int x = 0; x < 16; ++x) paint(set, 16, x, 0, 6);
  EXPECT_GT(differing_frames(set, false), 0);
  EXPECT_EQ(differing_frames(set, true), 0);  // with "/S" green is never drawn
  PatternSet sky = clean_set();
  paint(sky, 33, 30, 30, 4);  // the title, drawn in the first 255 frames
  EXPECT_GT(differing_frames(sky, false), 0);
}

TEST(Preview, SquareRootIsTheNearestInteger) {
  const std::pair<uint32_t, uint16_t> cases[] = {{0, 0},        {1, 1},        {2, 1},     {3, 2},
                                                 {40000, 200}, {65535, 256}, {104516, 323}, {105025, 324}};
  for (const auto& [n, root] : cases) EXPECT_EQ(nearest_square_root(n), root) << n;
}

}  // namespace
}  // namespace bfnt::test
