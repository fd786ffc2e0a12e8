// A host's sleeper for real pacing on a test's own steady clock, that wakes early as a
// browser's timer does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/clock.h"

namespace zav::machine::testing {

// Each call moves the test's steady clock to the whole millisecond below the deadline (the
// timer drops the fraction), or on by a millisecond where that is no later than now, but never
// past the deadline.
struct EarlySleeper {
  int64_t now = 7'000'000'000;
  std::vector<int64_t> deadlines;  // every call's, in order
  std::vector<int64_t> woke;       // the steady clock after each call

  ClockOptions options() {
    ClockOptions o{Pacing::real, {}};
    o.steady_now = [this] { return now; };
    o.sleep_until = [this](int64_t deadline) {
      deadlines.push_back(deadline);
      const int64_t floored = deadline / 1'000'000 * 1'000'000;
      now = std::min(deadline, floored > now ? floored : now + 1'000'000);
      woke.push_back(now);
    };
    return o;
  }
};

}  // namespace zav::machine::testing
