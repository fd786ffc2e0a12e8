#include "pc98/retrace.h"

#include "machine/chips/display_controller.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using machine::DisplayController;

bool retrace_now(test::Rig& rig) { return DisplayController::in_retrace(rig.m.clock().now_ns()); }

// Moves the machine's clock to a moment that is (or is not) inside a retrace.
void move_into_retrace(test::Rig& rig, bool inside) {
  while (retrace_now(rig) != inside) {
    rig.m.clock().advance(DisplayController::next_change(rig.m.clock().now_ns()) -
                          rig.m.clock().now_ns());
  }
  rig.m.clock().advance(1000);  // a little way into it
}

TEST(Retrace, OutsideARetraceReturnsAtTheStartOfTheNext) {
  test::Rig rig;
  move_into_retrace(rig, false);
  const uint64_t next_start = DisplayController::next_change(rig.m.clock().now_ns());
  wait_retrace(rig.pc98);
  EXPECT_TRUE(retrace_now(rig));
  EXPECT_EQ(rig.m.clock().now_ns(), next_start);
}

TEST(Retrace, InsideARetraceWaitsForTheFollowingOne) {
  test::Rig rig;
  move_into_retrace(rig, true);
  const uint64_t this_end = DisplayController::next_change(rig.m.clock().now_ns());
  const uint64_t next_start = DisplayController::next_change(this_end);
  wait_retrace(rig.pc98);
  EXPECT_TRUE(retrace_now(rig));
  EXPECT_EQ(rig.m.clock().now_ns(), next_start);
}

TEST(Retrace, TwoCallsAreOneRefreshApartEvenWithTheDisplayOff) {
  test::Rig rig;
  ASSERT_FALSE(rig.m.graphics_display_on());
  wait_retrace(rig.pc98);
  const uint64_t first = rig.m.clock().now_ns();
  wait_retrace(rig.pc98);
  const uint64_t period = rig.m.clock().now_ns() - first;
  // 56.42 refreshes a second: 17.72 ms, give or take the rounding of whole nanoseconds.
  EXPECT_NEAR(static_cast<double>(period), 1e11 / 5642, 2.0);
}

}  // namespace
}  // namespace zav
