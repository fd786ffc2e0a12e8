#include "linux/monotonic_sleeper.h"

#include <time.h>

#include <chrono>
#include <type_traits>

namespace zav::host {

// The machine's clock reads std::chrono::steady_clock, which is CLOCK_MONOTONIC on Linux.
static_assert(std::chrono::steady_clock::is_steady);

void sleep_until_monotonic(int64_t deadline_ns) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
  deadline.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
  // EINTR returns at once: the caller decides whether the moment has come.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

}  // namespace zav::host
