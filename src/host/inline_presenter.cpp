/*
 * Drives one Screen through its life on the caller's thread, with state_ deciding which calls have
 * an effect. The way runs from preparing to opening, then posting and pumping, then stopping and
 * closing; post() shows what the caller has drawn into back_, and does nothing unless the screen
 * is open.
 */
#include "host/inline_presenter.h"

namespace zav::host {

InlinePresenter::InlinePresenter(Screen& screen) : screen_(screen), back_(picture_pixels, 0) {}

InlinePresenter::~InlinePresenter() { close(); }

bool InlinePresenter::start() {
  if (state_ != State::closed_before_open) return true;
  screen_.prepare();
  state_ = State::ready;
  return true;
}

bool InlinePresenter::open(std::string& error) {
  if (state_ == State::closed_before_open) start();
  if (state_ != State::ready) return state_ == State::open;
  if (!screen_.open(error)) {
    // Marked closed at once, so that close() and the destructor do not close the screen a second
    // time.
    screen_.close();
    state_ = State::closed;
    return false;
  }
  state_ = State::open;
  return true;
}

void InlinePresenter::post(uint64_t frame, std::span<const uint64_t> versions) {
  if (state_ != State::open) return;
  screen_.present_lines(back_, versions);
  // A frame posted again is presented but not counted: after frame 5, only 6 or later adds one.
  if (screen_.last_present_shown() && frame > last_frame_) {
    last_frame_ = frame;
    ++frames_presented_;
  }
}

void InlinePresenter::deliver(InputSink& input) {
  if (state_ == State::open) screen_.pump_events(input);
}

void InlinePresenter::stop_drawing() {
  if (state_ != State::open) return;
  screen_.stop_drawing();
  state_ = State::stopped;
}

void InlinePresenter::close() {
  if (state_ == State::closed) return;
  // A screen prepared but never opened is given up all the same.
  if (state_ != State::closed_before_open) screen_.close();
  state_ = State::closed;
}

}  // namespace zav::host
