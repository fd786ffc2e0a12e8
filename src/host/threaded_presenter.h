// The presenter on a thread of its own. The screen is prepared, opened, presented to, pumped
// and closed on that thread only, since SDL wants its window and its events on one thread. A
// screen that is slow to present (an X server that is busy; SDL ends each window-surface update
// by waiting for the server) then never holds the machine back: pictures posted while it is
// busy replace each other in a one-picture mailbox, and the next present shows the newest.
// Three buffers: the machine's back buffer, the mailbox, the one on show; the machine never
// waits for a present, only for the lock, which is held for a swap of two pointers.
//
// Why a thread and not double-buffered shared-memory images with completion events: the same
// path then serves every screen SDL offers (a window surface on X11 or Wayland, a GPU renderer
// whose present may wait for the display's refresh) and the tests' stand-in screens.
//
// Everything the two threads share lies under one mutex; the screen's events wait in a queue
// there until the machine's thread delivers them.
//
// Once the end has been asked for, the machine's thread waits for the present thread no longer
// than a grace: a screen that hangs (a frozen X server, a connection lost under it) is left
// behind, so that the run still ends within a second of its termination signal.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/input_events.h"
#include "host/presenter.h"

namespace zav::host {

class ThreadedPresenter final : public Presenter {
 public:
  // stop_requested: whether the end has been asked for; termination_requested() when empty.
  ThreadedPresenter(Screen& screen, std::function<bool()> stop_requested);
  ~ThreadedPresenter() override;  // closes, and waits for the thread even when abandoned
  ThreadedPresenter(const ThreadedPresenter&) = delete;
  ThreadedPresenter& operator=(const ThreadedPresenter&) = delete;

  bool start() override;
  // The window opens on the present thread while the machine goes on: true at once.
  bool open(std::string& error) override;
  bool open_failed(std::string& error) override;
  std::span<uint32_t> back() override { return back_.pixels; }
  // The versions go with the buffer they describe, copied (a number a line).
  using Presenter::post;
  void post(uint64_t frame, std::span<const uint64_t> versions) override;
  void deliver(InputSink& input) override;
  void stop_drawing() override;
  void close() override;
  uint64_t frames_presented() const override;
  bool screen_abandoned() const override { return abandoned_; }

 private:
  struct Buffer {
    std::span<uint32_t> pixels;
    std::span<uint64_t> lines;  // the version of each line it holds
    bool versioned = false;     // lines were given with the picture
    uint64_t frame = 0;
  };
  enum class Opening : uint8_t { not_asked, asked, open, failed };

  void thread_main();
  void run_screen();
  void present_loop();
  void pump();
  bool stop_requested() const;

  Screen& screen_;
  std::function<bool()> stop_requested_;
  std::vector<uint32_t> storage_[3];
  std::vector<uint64_t> line_storage_[3];
  Buffer back_;      // the machine's thread's
  Buffer on_show_;   // the present thread's

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Under mutex_:
  Buffer mailbox_;
  bool mailbox_full_ = false;
  bool prepared_ = false;
  Opening opening_ = Opening::not_asked;
  std::string open_error_;
  bool closing_ = false;
  bool stop_asked_ = false;
  InputEvents events_;  // pumped, not yet delivered
  uint64_t last_frame_ = 0;
  uint64_t frames_presented_ = 0;
  bool finished_ = false;  // the present thread is done with the screen

  bool closed_ = false;     // the machine's thread's
  bool abandoned_ = false;  // the machine's thread's
  std::thread thread_;
};

}  // namespace zav::host
