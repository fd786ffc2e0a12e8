// The machine's clock: the time base of the display controller's retrace and of the calendar
// that MS-DOS reports.
//
// Real pacing follows the host's steady clock: a wait sleeps until the moment it waits for. A
// wait shorter than short_wait_ns is not slept: machine time moves straight to its end and runs
// ahead of the host by at most that much, until the next longer wait sleeps it back into step.
// A retrace poll's wait for the end of the blank (at most 1.61 ms) then costs no wake-up of its
// own, so a paced frame sleeps once, at the wait for the next blank.
// Virtual pacing moves time only when the program waits (a retrace poll), so a run is exact
// and repeatable: the same start and the same program give the same frames. A program that
// never waits (benchmark mode) would see its time stand still: there each frame that goes on
// show with no wait since the one before lets time move on by what the frame took, as the
// host measured it (or a test decided it).
// Not modelled: the interval timer (8253) and the calendar clock chip's ports; time comes only
// through the retrace and MS-DOS's date and time.
#pragma once

#include <cstdint>
#include <functional>

namespace zav::machine {

struct CalendarTime {
  int year = 1993, month = 4, day = 1;  // month 1-12, day 1-31
  int hour = 12, minute = 0, second = 0;
  int day_of_week() const;  // 0 = Sunday
  bool operator==(const CalendarTime&) const = default;
};

enum class Pacing : uint8_t { real, virtual_time };

struct ClockOptions {
  Pacing pacing = Pacing::virtual_time;
  CalendarTime start{};  // local time at machine time 0
  // Virtual pacing, for tests: every wait ends this late, as a busy host's wake-ups do.
  uint64_t virtual_wake_delay_ns = 0;
  // Real pacing: how the host sleeps until a moment of the steady clock (nanoseconds since its
  // epoch). None: this thread sleeps. A host whose thread must not block gives its own. It may
  // return early: the clock then calls it again, until the steady clock reads the moment.
  std::function<void(int64_t steady_ns)> sleep_until{};
  // How the host's steady clock is read (nanoseconds since its epoch). None: the system's. A
  // test gives its own together with a sleep_until that moves it, and runs on its own time.
  std::function<int64_t()> steady_now{};
};

class Clock {
 public:
  static constexpr uint64_t short_wait_ns = 2'000'000;

  explicit Clock(ClockOptions options);
  // Nanoseconds of machine time since the machine was built.
  uint64_t now_ns() const;
  // Waits until machine time t: sleeps (real) or jumps there (virtual). Never goes back.
  void wait_until(uint64_t t_ns);
  // Local date and time now: the start plus the machine time passed, whole seconds.
  CalendarTime calendar() const;
  // Hundredths of the current second, 0-99.
  int hundredths() const;
  Pacing pacing() const { return options_.pacing; }
  // Virtual pacing only: lets time pass without a wait.
  void advance(uint64_t ns);
  // A frame went on show, frame_ns after the one before (0: not known). Virtual pacing: when
  // the program has not waited since that frame (or this is the first), time moves on by
  // frame_ns.
  void frame_shown(uint64_t frame_ns);
  // The host's steady clock (see ClockOptions::steady_now), for what the host measures in
  // wall-clock time: the run's length, its --seconds, the pictures' pace.
  int64_t steady_ns() const;
  // Real pacing: how many waits have slept so far.
  uint64_t sleeps() const { return sleeps_; }

 private:
  uint64_t host_ns() const;  // the steady clock's time since the start

  ClockOptions options_;
  int64_t start_steady_ns_ = 0;
  uint64_t virtual_ns_ = 0;
  uint64_t ahead_ns_ = 0;  // real pacing: machine time never reads less than this
  uint64_t sleeps_ = 0;
  bool any_frame_ = false;
  bool waited_since_frame_ = false;
};

}  // namespace zav::machine
