// Time of a test's own, for the machine's clock and the host alike: it moves only when the run
// sleeps (real pacing) or the test moves it, so that a run's counts and order are the same on
// any machine, however loaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "machine/chips/display_controller.h"
#include "machine/machine.h"

namespace zav::host::testing {

struct FakeTime {
  std::atomic<int64_t> now{1'000'000'000};
  // Called with the moment a sleep ends, before time moves there: a test may move it further
  // (a process stopped for a while).
  std::function<void(int64_t until)> on_sleep;

  void advance(int64_t ns) { now += ns; }

  machine::MachineOptions machine(machine::Pacing pacing) {
    machine::MachineOptions options;
    options.clock.pacing = pacing;
    options.clock.steady_now = [this] { return now.load(); };
    options.clock.sleep_until = [this](int64_t until) {
      if (on_sleep) on_sleep(until);
      if (until > now) now = until;
    };
    return options;
  }
};

inline constexpr double display_period_s =
    static_cast<double>(machine::DisplayController::period_ns) / 1e9;

}  // namespace zav::host::testing
