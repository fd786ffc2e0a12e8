// Between the machine's thread and the screen. The machine's thread scans a picture into the
// back buffer and posts it, and goes on; the screen shows the newest picture posted. Two ways:
// on a present thread of its own (threaded_presenter.h), the normal case, or inline on the
// machine's thread (inline_presenter.h), for hosts without threads and tests that want every
// step in order. The screen's events reach the run through deliver(), on the machine's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/screen.h"

namespace zav::host {

enum class PresentMode : uint8_t { own_thread, inline_calls };

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Gets the screen ready to open (Screen::prepare) and returns when it is (true), or when the
  // end has been asked for first (false): the connection to a display and the window's first
  // touch take a tenth of a second and more, as many frames that could not be shown if the
  // program already ran.
  virtual bool start() = 0;
  // Opens the screen. False, with the reason in error, when it is known at once that it
  // cannot be opened; where it opens while the machine goes on, open_failed() tells later.
  virtual bool open(std::string& error) = 0;
  virtual bool open_failed(std::string& error) = 0;
  // The buffer for the next picture (picture_pixels); post() hands it over, showing frame
  // number `frame` of the run, and gives a new one. versions: the scan-out's version of each
  // of its lines (Screen::present_lines), or empty where they are not known.
  virtual std::span<uint32_t> back() = 0;
  virtual void post(uint64_t frame, std::span<const uint64_t> versions) = 0;
  void post(uint64_t frame) { post(frame, {}); }
  // Hands the screen's events that came since the last call to input.
  virtual void deliver(InputSink& input) = 0;
  // Draw nothing more (see Screen::stop_drawing); takes effect before the next present.
  virtual void stop_drawing() = 0;
  // Shows what was posted and not yet shown (unless drawing was stopped), then gives the
  // screen up; it is touched no more.
  virtual void close() = 0;
  // True when close() gave up on a screen that did not finish within a grace after the end was
  // asked for (a frozen X server, a thread parked on a lost connection): its thread is left
  // where it hangs, still using this presenter and the screen, so that neither may be destroyed
  // and the process ends without them.
  virtual bool screen_abandoned() const { return false; }
  // Frames that reached the screen: presents of a picture that showed a frame no present
  // before it showed. Never more than the frames posted. Asked after close().
  virtual uint64_t frames_presented() const = 0;
};

// stop_requested says whether the end has been asked for (a termination signal):
// termination_requested() when empty.
std::unique_ptr<Presenter> make_presenter(Screen& screen, PresentMode mode,
                                          std::function<bool()> stop_requested = {});

}  // namespace zav::host
