// The machine's clock: virtual time, waits and the calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <algorithm>
#include <vector>

#include "machine/clock.h"
#include "early_sleeper.h"

namespace zav::machine {
namespace {

constexpr uint64_t ns_per_s = 1'000'000'000;

Clock virtual_clock(CalendarTime start) { return Clock({Pacing::virtual_time, start}); }

TEST(Clock, VirtualTimeMovesOnlyByWaitsAndNeverBack) {
  Clock c = virtual_clock({});
  EXPECT_EQ(c.now_ns(), 0u);
  c.wait_until(5000);
  EXPECT_EQ(c.now_ns(), 5000u);
  // A moment already past returns at once and leaves the time at 5000.
  c.wait_until(100);
  EXPECT_EQ(c.now_ns(), 5000u);
  c.advance(1000);
  EXPECT_EQ(c.now_ns(), 6000u);
}

TEST(Clock, CalendarAddsTheTimePassed) {
  struct Case {
    CalendarTime start;
    uint64_t seconds;
    CalendarTime expected;
  };
  const Case cases[] = {
      {{1993, 4, 1, 12, 0, 0}, 0, {1993, 4, 1, 12, 0, 0}},
      {{1993, 12, 31, 23, 59, 30}, 45, {1994, 1, 1, 0, 0, 15}},
      {{1996, 2, 28, 23, 59, 59}, 1, {1996, 2, 29, 0, 0, 0}},   // leap year
      {{1900, 2, 28, 12, 0, 0}, 86400, {1900, 3, 1, 12, 0, 0}},  // not a leap year
      {{2000, 2, 28, 12, 0, 0}, 86400, {2000, 2, 29, 12, 0, 0}},  // a leap year after all
      {{1993, 4, 30, 23, 0, 0}, 3600, {1993, 5, 1, 0, 0, 0}},
      {{1993, 1, 1, 0, 0, 0}, 365 * 86400, {1994, 1, 1, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    Clock c = virtual_clock(k.start);
    // The extra 999'999'999 ns stop one nanosecond short of another second, so a calendar that
    // rounded up would be a second ahead: 45 s after 23:59:30 must still read 00:00:15.
    c.advance(k.seconds * ns_per_s + 999'999'999);  // whole seconds only
    EXPECT_EQ(c.calendar(), k.expected) << k.start.year << "-" << k.start.month;
  }
}

TEST(Clock, DayOfWeekAndHundredths) {
  // Days count from Sunday as 0 to Saturday as 6. The time fields left out are zero.
  EXPECT_EQ((CalendarTime{1993, 4, 1}).day_of_week(), 4);  // a Thursday
  EXPECT_EQ((CalendarTime{2000, 1, 1}).day_of_week(), 6);
  EXPECT_EQ((CalendarTime{1970, 1, 4}).day_of_week(), 0);
  Clock c = virtual_clock({});
  // Hundredths are taken within the current second: 470'000'000 / 10'000'000 = 47, not 347.
  c.advance(3 * ns_per_s + 470'000'000);
  EXPECT_EQ(c.hundredths(), 47);
}

TEST(Clock, RealPacingWaitsForTheMoment) {
  Clock c({Pacing::real, {}});
  const uint64_t target = c.now_ns() + 2'000'000;
  c.wait_until(target);
  // Real time runs on between the calls, so the test can give bounds but no exact values.
  EXPECT_GE(c.now_ns(), target);
  c.advance(ns_per_s);  // no effect on a real clock
  EXPECT_LT(c.now_ns(), target + ns_per_s);
}

TEST(Clock, RealPacingSleepsAgainWhenTheHostsSleeperWakesEarly) {
  testing::EarlySleeper host;
  Clock c(host.options());
  const int64_t start = host.now;
  const uint64_t t = 15'900'000;  // 15.9 ms: the sleeper wakes at 15 ms, then at the moment
  c.wait_until(t);
  EXPECT_EQ(host.deadlines, (std::vector<int64_t>{start + 15'900'000, start + 15'900'000}));
  EXPECT_EQ(host.woke, (std::vector<int64_t>{start + 15'000'000, start + 15'900'000}));
  EXPECT_EQ(c.now_ns(), t);
  EXPECT_EQ(c.sleeps(), 1u) << "one wait, however many calls of the sleeper it took";

  // The next wait sleeps from where the last one ended, to its own moment: a run of waits one
  // display period apart ends after their sum, not before.
  host.deadlines.clear();
  for (uint64_t i = 2; i <= 564; ++i) c.wait_until(i * 17'724'211);
  EXPECT_EQ(host.now - start, int64_t{564} * 17'724'211);
  EXPECT_EQ(c.sleeps(), 564u);
  EXPECT_TRUE(std::is_sorted(host.deadlines.begin(), host.deadlines.end()));
}

TEST(Clock, RealPacingFixesTheMomentAgainstTheSteadyClock) {
  testing::EarlySleeper host;
  Clock c(host.options());
  const int64_t start = host.now;
  host.now += 3 * static_cast<int64_t>(ns_per_s);  // stopped for a while
  c.wait_until(ns_per_s);  // long past: no sleep, and no catching up
  EXPECT_TRUE(host.deadlines.empty());
  c.wait_until(5 * ns_per_s);
  ASSERT_FALSE(host.deadlines.empty());
  EXPECT_EQ(host.deadlines.front(), start + static_cast<int64_t>(5 * ns_per_s));
  EXPECT_EQ(c.now_ns(), 5 * ns_per_s);
}

TEST(Clock, RealPacingTakesAShortWaitByRunningAhead) {
  Clock c({Pacing::real, {}});
  const uint64_t sleeps = c.sleeps();
  // Half the limit counts as a short wait: the clock's reading moves ahead to the target and the
  // count of sleeps stays put.
  const uint64_t soon = c.now_ns() + Clock::short_wait_ns / 2;
  c.wait_until(soon);
  EXPECT_GE(c.now_ns(), soon);
  EXPECT_EQ(c.sleeps(), sleeps) << "a short wait costs no sleep";
  c.wait_until(soon - 1);  // already passed: never back
  EXPECT_GE(c.now_ns(), soon);
  // Three times the limit is too long to run ahead, so this wait must cost exactly one sleep.
  const uint64_t later = c.now_ns() + 3 * Clock::short_wait_ns;
  c.wait_until(later);
  EXPECT_GE(c.now_ns(), later);
  EXPECT_EQ(c.sleeps(), sleeps + 1);
}

}  // namespace
}  // namespace zav::machine
