#include "set_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/pattern_set.h"
#include "harness/trails.h"
#include "tool_test_support.h"

namespace bfnt::test {
namespace {
using zav::harness::CompareOptions;
using zav::harness::CompareReport;
using zav::harness::compare_frame_clears;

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
      {"pattern 3 (digit 3) pixel (8, 8) and 0 more: a digit uses intensity", [](auto& s) { paint(s, 3, 8, 8, 9); }},
      {"pattern 11 (sun) pixel (7, 7) and 0 more: the sky is cleared", [](auto& s) { paint(s, 11, 7, 7, 4); }},
      {"pattern 33 (title) pixel (30, 30) and 0 more: the sky is cleared", [](auto& s) { paint(s, 33, 30, 30, 5); }},
      {"pattern 20 (landscape 7) pixel (3, 3) and 0 more: intensity where a later frame may not draw over it",
       [](auto& s) { paint(s, 20, 3, 3, 10); }},
      // Value 3 is drawn at line 210 in layer 0, where a later column may stand lower.
      {"pattern 16 (landscape 3) pixel (0, 0) and 15 more: green where a later frame may not cover it",
       [](auto& s) { for (int x = 0; x < 16; ++x) paint(s, 16, x, 0, 6); }},
      {"pattern 40 (erase block) pixel (10, 10) and 0 more: the erase block must be colour 0", [](auto& s) { paint(s, 40, 10, 10, 1); }},
      {"pattern 24 (landscape 11) is 24 pixels wide; layer 4 places its columns 26 apart",
       [](auto& s) { s.patterns[24] = block(24, 2); }},
      {"pattern 17 (landscape 4) in layer 0 ends at line 215: sky shows", [](auto& s) { s.patterns[17] = block(8, 2); }},
      {"the set holds 33 patterns; the saver needs patterns 0 to 40", [](auto& s) { s.patterns.resize(33); }},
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

// The last file built without its transparent colour: its patterns' background, colour 15,
// is drawn as an opaque block, and the faults gather at their top-left pixels.
TEST(SetCheck, NamesTheLikelyCauseOfFaultsAtTheCornersOfOneFile) {
  EXPECT_TRUE(check_pattern_set(clean_set()).causes.empty());
  PatternSet set = clean_set();
  for (std::size_t index = 27; index <= 40; ++index) {
    SetPattern& p = set.patterns[index];
    p.file = "lost/zav64.bft";
    if (index == 40) continue;  // the erase block, colour 0 throughout, now transparent
    if (index <= 32)  // columns with sky above their top: transparent in the painted sheet
      std::fill(p.pixels.begin(), p.pixels.begin() + 4 * p.width, p.transparent);
    for (uint8_t& c : p.pixels)
      if (c == p.transparent) c = 15;
  }
  const CheckReport report = check_pattern_set(set);
  ASSERT_EQ(report.causes.size(), 1u);
  EXPECT_NE(report.causes[0].find("lost/zav64.bft: 13 of its 14 patterns have colour 15 at "
                                  "their top-left pixel"), std::string::npos) << report.causes[0];
  EXPECT_NE(report.causes[0].find("its transparent colour is 0: if colour 15 is their "
                                  "background, the file was built without its transparent "
                                  "colour (bfnt build SHEET -o FILE --transparent 15)"),
            std::string::npos) << report.causes[0];
}

TEST(SetCheck, ReportsUnusedColoursAndLandscapeLostInTheSky) {
  PatternSet set = clean_set();
  set.patterns[13] = block(16, 0);
  set.patterns[13].transparent = 15;  // opaque colour 0 throughout
  set.patterns[14] = block(16, 0);    // nothing opaque at all
  paint(set, 35, 20, 20, 12);
  paint(set, 10, 3, 3, 9);  // pattern 10 is never drawn: its colours do not count
  const CheckReport report = check_pattern_set(set);
  const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has(report.notes,
                  "palette entries used by no pattern that the saver draws: 8, 9, 10, 11, 13, 14, 15"));
  EXPECT_TRUE(has(report.warnings, "pattern 13 (landscape 0) has no pixel but colour 0"));
  EXPECT_TRUE(has(report.warnings, "pattern 14 (landscape 1) has no pixel but colour 0"));
  EXPECT_FALSE(has(report.warnings, "pattern 15 (landscape 2) has no pixel"));
}

TEST(SetCheck, GreenInLowRowsOfTheBackLayerIsSafe) {
  const auto safe = safe_planes(clean_set());
  ASSERT_EQ(safe.size(), 20u);
  EXPECT_GE(safe[0][0], 1);        // value 0: its top row at line 216 is always covered
  EXPECT_EQ(safe[3][0], 0);        // value 3: line 210 may be sky in a later frame
  EXPECT_GE(safe[3][15 * 16], 1);  // but its bottom row is always covered
}

// Writes a set as the saver's five files: each file holds the run of patterns of one size.
void write_set(const PatternSet& set, const TempFolder& dir) {
  std::size_t next = 0;
  for (std::size_t f = 0; f < zav::pattern_file_names.size(); ++f) {
    PatternFile file;
    file.width = set.patterns[next].width;
    file.height = set.patterns[next].height;
    file.first_number = static_cast<uint16_t>(next);
    const bool last = f + 1 == zav::pattern_file_names.size();
    while (next < set.patterns.size() &&
           (last || (set.patterns[next].width == file.width && set.patterns[next].height == file.height)))
      file.patterns.push_back(set.patterns[next++].pixels);
    write_file_atomically(dir.file(std::string(zav::pattern_file_names[f])), write_pattern_file(file));
  }
}

// The check and the saver must agree: what the check calls a trail shows as one.
TEST(SetCheck, TrailsThatTheCheckPredictsShowInTheSaver) {
  const auto differing_frames = [](const PatternSet& set, bool speed_up) {
    TempFolder dir;
    write_set(set, dir);
    CompareOptions options;
    options.dir = dir.path();
    options.frames = 300;
    options.speed_up = speed_up;
    const CompareReport report = compare_frame_clears(options, 1);
    EXPECT_EQ(report.exit_status, 0) << report.output;
    EXPECT_EQ(report.frames, 300);
    if (report.differing > 0) {
      // The first differing frame is described: where, and in which colours.
      EXPECT_EQ(report.first.size(), 1u);
      if (!report.first.empty()) {
        EXPECT_GT(report.first[0].pixels, 0);
        EXPECT_NE(report.first[0].saver, report.first[0].cleared);
        EXPECT_GE(report.first[0].x, 0);
        EXPECT_LT(report.first[0].y, 400);
      }
    }
    return report.differing;
  };
  PatternSet set = clean_set();
  EXPECT_EQ(differing_frames(set, false), 0);
  for (int x = 0; x < 16; ++x) paint(set, 16, x, 0, 6);
  EXPECT_GT(differing_frames(set, false), 0);
  EXPECT_EQ(differing_frames(set, true), 0);  // with "/S" green is never drawn
  PatternSet sky = clean_set();
  paint(sky, 33, 30, 30, 4);  // the title, drawn in the first 255 frames
  EXPECT_GT(differing_frames(sky, false), 0);

  // Every landscape pixel given all that the check allows it: green and intensity where it
  // says 2, green where it says 1. The check passes it, and the saver leaves nothing behind.
  PatternSet rich = clean_set();
  const auto safe = safe_planes(rich);
  int with_intensity = 0;
  for (int v = 0; v < 20; ++v) {
    SetPattern& p = rich.patterns[static_cast<std::size_t>(13 + v)];
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
      const uint8_t level = safe[static_cast<std::size_t>(v)][i];
      if (level == 2) ++with_intensity;
      p.pixels[i] = level == 2 ? 14 : level == 1 ? 6 : 2;
    }
  }
  EXPECT_GT(with_intensity, 1000);
  const CheckReport report = check_pattern_set(rich);
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
  EXPECT_EQ(differing_frames(rich, false), 0);
  // One pixel past what the check allows is caught, and is a trail: the top row of value 3.
  paint(rich, 16, 8, 0, 14);
  EXPECT_FALSE(check_pattern_set(rich).faults.empty());
  EXPECT_GT(differing_frames(rich, false), 0);
}

}  // namespace
}  // namespace bfnt::test
