// The frame clear wipes only the blue and red planes of the drawing page: whatever a picture
// puts into the green or intensity plane stays on that page until something draws over it. The
// trails comparison runs the saver with its own clear and with a clear of all four planes and
// compares what goes on show; bfnt trails runs it on our own pictures (a test of the build).
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "harness/trails.h"

namespace zav {
namespace {

// The comparison finds trails where there are some: the test set's solid squares in colours 12
// to 15 leave green and intensity behind them as the landscape scrolls.
TEST(NoTrails, AClearOfAllFourPlanesRemovesTheTrailsOfGreenAndIntensity) {
  test::TempFolder dir;
  testing::write_pattern_set(dir.path());
  harness::CompareOptions options;
  options.dir = dir.path();
  options.start = {1994, 7, 9, 21, 14, 3};
  options.frames = 3;
  const harness::CompareReport report = harness::compare_frame_clears(options, 1);
  EXPECT_EQ(report.exit_status, 0);
  EXPECT_EQ(report.frames, 3);
  // Each page starts blank, so the first frame on each page is the same either way; the third
  // is drawn over what the first left.
  EXPECT_EQ(report.differing, 1);
  ASSERT_EQ(report.first.size(), 1u);
  EXPECT_EQ(report.first[0].frame, 2);
  EXPECT_GT(report.first[0].pixels, 0);
  EXPECT_NE(report.first[0].saver, report.first[0].cleared);
}

}  // namespace
}  // namespace zav
