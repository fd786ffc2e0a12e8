// The machine's real clock sleeps on a waitable timer: a high-resolution one where Windows has
// them (Windows 10 1803 and later), else an ordinary one with the system's timer at 1 ms for
// the run. A plain Sleep() lasts whole ticks of the system's timer (15.6 ms by default), nearly
// a frame of the PC-98's 17.7 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zav::win {

// The host core's sleeper (host/platform.h): waits until the steady clock reads the deadline
// (nanoseconds of std::chrono::steady_clock), or a little less.
std::function<void(int64_t)> make_timer_sleeper();

}  // namespace zav::win
