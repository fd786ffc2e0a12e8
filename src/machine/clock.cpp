#include "machine/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "calendar/civil_date.h"

namespace zav::machine {
namespace {

using zav::CivilDate;
using zav::civil_from_days;
using zav::days_from_civil;
using SteadyClock = std::chrono::steady_clock;

constexpr uint64_t ns_per_second = 1'000'000'000;
constexpr int64_t seconds_per_day = 86'400;

int64_t system_steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             SteadyClock::now().time_since_epoch())
      .count();
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds since 1970-01-01 00:00:00 of a calendar time, with out-of-range fields carried over
// (month 13 is January of the next year, second 60 the next minute).
int64_t seconds_from_calendar(const CalendarTime& t) {
  const int64_t months = static_cast<int64_t>(t.year) * 12 + (t.month - 1);
  const int64_t year = floor_div(months, 12);
  const int64_t month = months - year * 12 + 1;
  const int64_t days = days_from_civil(year, month, t.day);
  return days * seconds_per_day + static_cast<int64_t>(t.hour) * 3600 +
         static_cast<int64_t>(t.minute) * 60 + t.second;
}

CalendarTime calendar_from_seconds(int64_t seconds) {
  const int64_t days = floor_div(seconds, seconds_per_day);
  const int64_t in_day = seconds - days * seconds_per_day;
  const CivilDate date = civil_from_days(days);
  CalendarTime t;
  t.year = static_cast<int>(date.year);
  t.month = static_cast<int>(date.month);
  t.day = static_cast<int>(date.day);
  t.hour = static_cast<int>(in_day / 3600);
  t.minute = static_cast<int>(in_day / 60 % 60);
  t.second = static_cast<int>(in_day % 60);
  return t;
}

}  // namespace

int CalendarTime::day_of_week() const {
  const int64_t days = floor_div(seconds_from_calendar(*this), seconds_per_day);
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

Clock::Clock(ClockOptions options) : options_(std::move(options)), start_steady_ns_(steady_ns()) {}

int64_t Clock::steady_ns() const {
  return options_.steady_now ? options_.steady_now() : system_steady_ns();
}

uint64_t Clock::host_ns() const {
  return static_cast<uint64_t>(std::max<int64_t>(0, steady_ns() - start_steady_ns_));
}

uint64_t Clock::now_ns() const {
  if (options_.pacing == Pacing::virtual_time) return virtual_ns_;
  return std::max(host_ns(), ahead_ns_);
}

void Clock::wait_until(uint64_t t_ns) {
  waited_since_frame_ = true;
  if (options_.pacing == Pacing::virtual_time) {
    virtual_ns_ = std::max(virtual_ns_, t_ns + options_.virtual_wake_delay_ns);
    return;
  }
  const uint64_t host = host_ns();
  if (t_ns <= std::max(host, ahead_ns_)) return;
  if (t_ns - host < short_wait_ns) {
    ahead_ns_ = t_ns;
    return;
  }
  ++sleeps_;
  // The moment is fixed against the steady clock, so a process that was stopped for a while
  // wakes at once and then goes on from the present, without catching up.
  const int64_t deadline_ns = start_steady_ns_ + static_cast<int64_t>(t_ns);
  // A sleeper may wake early (a browser's timers drop the fraction of a millisecond, some
  // systems round a sleep to whole milliseconds): sleep again for what is left, so that the
  // wait never ends before its moment, whoever sleeps.
  while (steady_ns() < deadline_ns) {
    if (options_.sleep_until) {
      options_.sleep_until(deadline_ns);
    } else {
      std::this_thread::sleep_until(SteadyClock::time_point(std::chrono::nanoseconds(deadline_ns)));
    }
  }
}

CalendarTime Clock::calendar() const {
  const auto elapsed = static_cast<int64_t>(now_ns() / ns_per_second);
  return calendar_from_seconds(seconds_from_calendar(options_.start) + elapsed);
}

int Clock::hundredths() const { return static_cast<int>(now_ns() / 10'000'000 % 100); }

void Clock::advance(uint64_t ns) {
  if (options_.pacing == Pacing::virtual_time) virtual_ns_ += ns;
}

void Clock::frame_shown(uint64_t frame_ns) {
  if (!any_frame_ || !waited_since_frame_) advance(frame_ns);
  any_frame_ = true;
  waited_since_frame_ = false;
}

}  // namespace zav::machine
