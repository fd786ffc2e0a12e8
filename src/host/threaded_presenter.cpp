#include "host/threaded_presenter.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "host/termination_signals.h"

namespace zav::host {

namespace {

// With no picture to show, the window's events are still looked at this often.
constexpr auto idle_pump = std::chrono::milliseconds(20);
// While the machine's thread waits for the present thread, it looks at the end this often;
// once the end is asked for, it waits this much longer at most.
constexpr auto stop_poll = std::chrono::milliseconds(10);
constexpr auto stop_grace = std::chrono::milliseconds(300);

}  // namespace

ThreadedPresenter::ThreadedPresenter(Screen& screen, std::function<bool()> stop_requested)
    : screen_(screen), stop_requested_(std::move(stop_requested)) {
  for (auto& buffer : storage_) buffer.assign(picture_pixels, 0);
  for (auto& lines : line_storage_) lines.assign(picture_height, 0);
  back_ = {storage_[0], line_storage_[0]};
  mailbox_ = {storage_[1], line_storage_[1]};
  on_show_ = {storage_[2], line_storage_[2]};
}

ThreadedPresenter::~ThreadedPresenter() {
  close();
  if (thread_.joinable()) thread_.join();
}

// start() and close() call this with mutex_ held, so the function handed in must not call back
// into methods that lock it.
bool ThreadedPresenter::stop_requested() const {
  return stop_requested_ ? stop_requested_() : termination_requested();
}

bool ThreadedPresenter::start() {
  if (closed_) return false;
  if (thread_.joinable()) {  // started before: no more waiting
    std::lock_guard lock(mutex_);
    return prepared_;
  }
  thread_ = std::thread([this] { thread_main(); });
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, stop_poll, [this] { return prepared_; })) {
    if (stop_requested()) return false;  // the run ends at once; close() sees to the thread
  }
  return true;
}

// The result is always true, as the window opens later on the present thread; a failure shows up
// in open_failed().
bool ThreadedPresenter::open(std::string&) {
  start();
  {
    std::lock_guard lock(mutex_);
    if (opening_ == Opening::not_asked) opening_ = Opening::asked;
  }
  wake_.notify_all();
  return true;
}

bool ThreadedPresenter::open_failed(std::string& error) {
  std::lock_guard lock(mutex_);
  if (opening_ != Opening::failed) return false;
  error = open_error_;
  return true;
}

void ThreadedPresenter::post(uint64_t frame, std::span<const uint64_t> versions) {
  back_.frame = frame;
  back_.versioned = versions.size() >= back_.lines.size();
  if (back_.versioned) std::copy_n(versions.begin(), back_.lines.size(), back_.lines.begin());
  {
    std::lock_guard lock(mutex_);
    std::swap(back_, mailbox_);
    mailbox_full_ = true;
  }
  wake_.notify_all();
}

void ThreadedPresenter::deliver(InputSink& input) {
  InputEvents events;
  {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return;
    events.append(events_);
  }
  // The sink runs after the lock is released, so a slow one does not block the present thread.
  events.deliver(input);
}

void ThreadedPresenter::stop_drawing() {
  {
    std::lock_guard lock(mutex_);
    stop_asked_ = true;
  }
  wake_.notify_all();
}

void ThreadedPresenter::close() {
  if (closed_) return;
  closed_ = true;
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  closing_ = true;
  wake_.notify_all();
  std::optional<std::chrono::steady_clock::time_point> give_up;
  while (!wake_.wait_for(lock, stop_poll, [this] { return finished_; })) {
    const auto now = std::chrono::steady_clock::now();
    // The grace period starts when the stop is first seen here, so a stop noticed at 1000 ms gives
    // up at the first look from 1300 ms on. With no stop asked for, the wait has no limit.
    if (!give_up && stop_requested()) give_up = now + stop_grace;
    if (give_up && now >= *give_up) {
      abandoned_ = true;
      return;
    }
  }
  lock.unlock();
  thread_.join();
}

uint64_t ThreadedPresenter::frames_presented() const {
  std::lock_guard lock(mutex_);
  return frames_presented_;
}

void ThreadedPresenter::pump() {
  InputEvents pumped;
  screen_.pump_events(pumped);
  if (pumped.empty()) return;
  std::lock_guard lock(mutex_);
  events_.append(pumped);
}

void ThreadedPresenter::thread_main() {
  try {
    run_screen();
  } catch (const std::exception& e) {
    // The screen failed on its thread (out of memory in a library, say): told as a window
    // that could not be had, so that the run ends in order and writes its screenshot.
    std::lock_guard lock(mutex_);
    prepared_ = true;
    opening_ = Opening::failed;
    open_error_ = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "out of memory" : e.what();
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
  wake_.notify_all();
}

void ThreadedPresenter::run_screen() {
  screen_.prepare();
  {
    std::unique_lock lock(mutex_);
    prepared_ = true;
    wake_.notify_all();
    wake_.wait(lock, [this] { return opening_ == Opening::asked || closing_; });
    // An open already asked for goes ahead even if closing_ is set too; present_loop() then makes
    // one round and leaves.
    if (opening_ != Opening::asked) {
      lock.unlock();
      screen_.close();
      return;
    }
  }
  std::string error;
  const bool ok = screen_.open(error);
  {
    std::lock_guard lock(mutex_);
    opening_ = ok ? Opening::open : Opening::failed;
    open_error_ = error;
  }
  if (ok) present_loop();
  screen_.close();
}

void ThreadedPresenter::present_loop() {
  for (;;) {
    bool show = false;
    bool closing = false;
    bool stop = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, idle_pump, [this] { return mailbox_full_ || closing_ || stop_asked_; });
      stop = stop_asked_;
      if (mailbox_full_ && !stop) {
        std::swap(on_show_, mailbox_);
        mailbox_full_ = false;
        show = true;
      }
      closing = closing_;
    }
    if (stop) {
      // A daemon may already have destroyed the window: from here on it is left alone.
      screen_.stop_drawing();
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_; });
      return;
    }
    if (show) {
      screen_.present_lines(on_show_.pixels, on_show_.versioned
                                                 ? std::span<const uint64_t>(on_show_.lines)
                                                 : std::span<const uint64_t>());
      const bool shown = screen_.last_present_shown();
      std::lock_guard lock(mutex_);
      if (shown && on_show_.frame > last_frame_) {
        last_frame_ = on_show_.frame;
        ++frames_presented_;
      }
    }
    pump();
    if (closing) return;
  }
}

}  // namespace zav::host
