#include "host/presenter.h"

#include <chrono>
#include <utility>

namespace zav::host {

namespace {

constexpr std::size_t picture_pixels = std::size_t{640} * 400;
// With no picture to show, the window's events are still looked at this often.
constexpr auto idle_pump = std::chrono::milliseconds(20);

}  // namespace

// What the screen's pump hands on: recorded, for the machine's thread to deliver.
class Presenter::Queue final : public InputSink {
 public:
  explicit Queue(Presenter& presenter) : presenter_(presenter) {}
  void key_down(uint8_t code) override { presenter_.push({Event::Kind::key_down, code}); }
  void key_up(uint8_t code) override { presenter_.push({Event::Kind::key_up, code}); }
  void type_key(uint16_t key) override { presenter_.push({Event::Kind::type_key, key}); }
  void press_break() override { presenter_.push({Event::Kind::press_break, 0}); }
  void close_requested() override { presenter_.push({Event::Kind::close, 0}); }

 private:
  Presenter& presenter_;
};

Presenter::Presenter(Screen& screen, PresentMode mode) : screen_(screen), mode_(mode) {
  for (auto& buffer : buffers_) buffer.assign(picture_pixels, 0);
  back_ = buffers_[0];
  mailbox_ = buffers_[1];
  on_show_ = buffers_[2];
}

Presenter::~Presenter() { close(); }

bool Presenter::open(std::string& error) {
  if (mode_ == PresentMode::inline_calls) {
    open_ok_ = screen_.open(error);
    return open_ok_;
  }
  if (!thread_.joinable()) start();
  {
    std::lock_guard lock(mutex_);
    open_asked_ = true;
  }
  wake_.notify_one();
  return true;
}

void Presenter::start() {
  if (mode_ == PresentMode::inline_calls) {
    screen_.prepare();
    return;
  }
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { thread_main(); });
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return prepared_; });
}

bool Presenter::open_failed(std::string& error) {
  if (!open_failed_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  error = open_error_;
  return true;
}

void Presenter::post() {
  ++posted_;
  if (mode_ == PresentMode::inline_calls) {
    if (!open_ok_ || stop_drawing_) return;
    screen_.present(back_);
    presented_.fetch_add(1, std::memory_order_relaxed);
    pump();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    std::swap(back_, mailbox_);
    mailbox_full_ = true;
  }
  wake_.notify_one();
}

void Presenter::push(Event event) {
  std::lock_guard lock(events_mutex_);
  events_.push_back(event);
  events_waiting_.store(true, std::memory_order_release);
}

void Presenter::deliver(InputSink& input) {
  if (mode_ == PresentMode::inline_calls && open_ok_ && !stop_drawing_ && !closed_) pump();
  if (!events_waiting_.load(std::memory_order_acquire)) return;
  std::vector<Event> events;
  {
    std::lock_guard lock(events_mutex_);
    events.swap(events_);
    events_waiting_.store(false, std::memory_order_relaxed);
  }
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Kind::key_down: input.key_down(static_cast<uint8_t>(e.value)); break;
      case Event::Kind::key_up: input.key_up(static_cast<uint8_t>(e.value)); break;
      case Event::Kind::type_key: input.type_key(e.value); break;
      case Event::Kind::press_break: input.press_break(); break;
      case Event::Kind::close: input.close_requested(); break;
    }
  }
}

void Presenter::stop_drawing() {
  stop_drawing_ = true;
  if (mode_ == PresentMode::inline_calls && open_ok_) screen_.stop_drawing();
  wake_.notify_one();
}

void Presenter::close() {
  if (closed_) return;
  closed_ = true;
  if (mode_ == PresentMode::inline_calls) {
    if (open_ok_) screen_.close();
    return;
  }
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Presenter::pump() {
  Queue queue(*this);
  screen_.pump_events(queue);
}

void Presenter::present_on_show() {
  screen_.present(on_show_);
  presented_.fetch_add(1, std::memory_order_relaxed);
}

void Presenter::thread_main() {
  screen_.prepare();
  {
    std::unique_lock lock(mutex_);
    prepared_ = true;
    wake_.notify_all();
    wake_.wait(lock, [this] { return open_asked_ || closing_; });
    if (!open_asked_) {
      lock.unlock();
      screen_.close();
      return;
    }
  }
  std::string error;
  const bool ok = screen_.open(error);
  {
    std::lock_guard lock(mutex_);
    open_ok_ = ok;
    open_error_ = error;
  }
  if (!ok) {
    open_failed_.store(true, std::memory_order_release);
    screen_.close();
    return;
  }

  bool stopped = false;
  for (;;) {
    bool show = false;
    bool closing = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, idle_pump,
                     [this] { return mailbox_full_ || closing_ || stop_drawing_; });
      if (mailbox_full_) {
        std::swap(on_show_, mailbox_);
        mailbox_full_ = false;
        show = true;
      }
      closing = closing_;
    }
    if (stop_drawing_ && !stopped) {
      // A daemon may already have destroyed the window: from here on it is left alone.
      screen_.stop_drawing();
      stopped = true;
    }
    if (!stopped) {
      if (show) present_on_show();
      pump();
    }
    if (closing) break;
    if (stopped) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_; });
      break;
    }
  }
  screen_.close();
}

}  // namespace zav::host
