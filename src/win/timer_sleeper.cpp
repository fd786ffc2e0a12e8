/*
 * Makes a function that sleeps until a deadline on the steady clock. Its copies share one
 * WaitableTimer, made once and set anew for each wait; where there is no timer or a wait on it
 * fails, sleep_for does the waiting.
 */
#include "win/timer_sleeper.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace zav::win {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// For SDK headers that do not define the flag.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class WaitableTimer {
 public:
  WaitableTimer() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (timer_ == nullptr) {
      timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
      // Remembered because each successful timeBeginPeriod needs its timeEndPeriod with the same
      // value.
      fine_period_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
  }
  ~WaitableTimer() {
    if (timer_ != nullptr) CloseHandle(timer_);
    if (fine_period_) timeEndPeriod(1);
  }
  WaitableTimer(const WaitableTimer&) = delete;
  WaitableTimer& operator=(const WaitableTimer&) = delete;

  // One wait; it may end a little early, and the machine's clock then waits again for what is
  // left.
  void sleep_until(int64_t deadline_ns) {
    const int64_t left = deadline_ns - steady_now_ns();
    if (left <= 0) return;
    if (timer_ != nullptr) {
      LARGE_INTEGER due;
      // A negative due time is relative. 250 ns left become 2 units, rounded down; under 100 ns
      // the division gives 0, which would be an absolute time, so at least 1 is used.
      due.QuadPart = -std::max<int64_t>(1, left / 100);  // relative, in 100 ns
      if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) &&
          WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0) {
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(left));
  }

 private:
  HANDLE timer_ = nullptr;
  bool fine_period_ = false;
};

}  // namespace

std::function<void(int64_t)> make_timer_sleeper() {
  // std::function needs a callable that can be copied and WaitableTimer cannot be, so the copies
  // share it and the last one closes the handle.
  auto timer = std::make_shared<WaitableTimer>();
  return [timer](int64_t deadline_ns) { timer->sleep_until(deadline_ns); };
}

}  // namespace zav::win
