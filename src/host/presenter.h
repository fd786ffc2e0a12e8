// Between the machine's thread and the screen. The machine's thread scans a picture into the
// back buffer and posts it, and goes on at once; the screen shows the newest picture posted.
//
// On a thread of its own (the normal case) the screen is opened, presented to, pumped and
// closed on that thread only, since SDL wants its window and its events on one thread. A screen
// that is slow to present (an X server that is busy; SDL ends each window-surface update by
// waiting for the server) then never holds the machine back: pictures posted while it is busy
// replace each other in a one-picture mailbox, and the next present shows the newest. Three
// buffers: the machine's back buffer, the mailbox, the one on show; the machine never waits for
// a present, only for the mailbox's lock, which is held for a swap of two pointers.
//
// Why a thread and not double-buffered shared-memory images with completion events: the same
// path then serves every screen SDL offers (a window surface on X11 or Wayland, a GPU renderer
// whose present may wait for the display's refresh) and the tests' stand-in screens.
//
// Inline (for hosts without threads, and tests that want every step in order) each post is
// presented and pumped at once on the caller's thread.
//
// The screen's events come back through a queue: deliver() hands them to the run on the
// machine's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/run_loop.h"

namespace zav::host {

class Presenter {
 public:
  Presenter(Screen& screen, PresentMode mode);
  ~Presenter();  // closes
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Gets the screen ready to open (Screen::prepare; on the present thread, which starts here)
  // and returns when it is: the connection to a display and the window's first touch take a
  // tenth of a second and more, as many frames that could not be shown if the program already
  // ran.
  void start();
  // Opens the screen. Inline: now, false with the reason in error when it cannot be opened. On
  // its own thread: the window opens there while the machine goes on, so this returns true,
  // and open_failed() tells later whether it could not be opened after all.
  bool open(std::string& error);
  bool open_failed(std::string& error);
  // The 640 x 400 buffer for the next picture; post() hands it over and gives a new one.
  std::span<uint32_t> back() { return back_; }
  void post();
  // Hands the events that came since the last call to input.
  void deliver(InputSink& input);
  // Draw nothing more (see Screen::stop_drawing); takes effect before the next present.
  void stop_drawing();
  // Shows what is still in the mailbox (unless drawing was stopped), then ends the present
  // thread; the screen is touched no more.
  void close();

  uint64_t posted() const { return posted_; }
  uint64_t presented() const { return presented_.load(std::memory_order_relaxed); }

 private:
  // What the screen's events asked for, in order.
  struct Event {
    enum class Kind : uint8_t { key_down, key_up, type_key, press_break, close };
    Kind kind;
    uint16_t value;
  };
  class Queue;

  void thread_main();
  void present_on_show();
  void pump();
  void push(Event event);

  Screen& screen_;
  PresentMode mode_;
  std::vector<uint32_t> buffers_[3];
  std::span<uint32_t> back_;        // the machine's
  std::span<uint32_t> mailbox_;     // under mutex_
  std::span<uint32_t> on_show_;     // the present thread's
  bool mailbox_full_ = false;       // under mutex_
  uint64_t posted_ = 0;
  std::atomic<uint64_t> presented_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  bool prepared_ = false;     // under mutex_
  bool open_asked_ = false;   // under mutex_
  std::atomic<bool> open_failed_{false};
  bool open_ok_ = false;
  std::string open_error_;
  bool closing_ = false;      // under mutex_
  std::atomic<bool> stop_drawing_{false};
  bool closed_ = false;
  std::thread thread_;

  std::mutex events_mutex_;
  std::vector<Event> events_;  // under events_mutex_
  std::atomic<bool> events_waiting_{false};
};

}  // namespace zav::host
