// The real clock's sleeper on Linux: a sleep to an absolute moment of CLOCK_MONOTONIC (the
// steady clock's), which a signal interrupts without moving. A sleep for what is left, taken
// up again after each signal, grows by the timer's slack every time: under a storm of signals
// it never ends, and the run never gets to look at the end it was asked for.
#pragma once

#include <cstdint>

namespace zav::host {

// Sleeps until the steady clock reads deadline_ns, or until a signal comes (the caller looks
// at the clock and sleeps again for the same moment).
void sleep_until_monotonic(int64_t deadline_ns);

}  // namespace zav::host
