// The presenter without a thread: each picture posted is presented, and the screen's events
// pumped, at once on the caller's thread (the web page has one thread; tests that want every
// step in order).
#pragma once

#include <vector>

#include "host/presenter.h"

namespace zav::host {

class InlinePresenter final : public Presenter {
 public:
  explicit InlinePresenter(Screen& screen);
  ~InlinePresenter() override;  // closes
  InlinePresenter(const InlinePresenter&) = delete;
  InlinePresenter& operator=(const InlinePresenter&) = delete;

  bool start() override;
  bool open(std::string& error) override;
  bool open_failed(std::string&) override { return false; }
  std::span<uint32_t> back() override { return back_; }
  using Presenter::post;
  void post(uint64_t frame, std::span<const uint64_t> versions) override;
  void deliver(InputSink& input) override;
  void stop_drawing() override;
  void close() override;
  uint64_t frames_presented() const override { return frames_presented_; }

 private:
  enum class State : uint8_t { closed_before_open, ready, open, stopped, closed };

  Screen& screen_;
  State state_ = State::closed_before_open;
  std::vector<uint32_t> back_;
  uint64_t last_frame_ = 0;
  uint64_t frames_presented_ = 0;
};

}  // namespace zav::host
