// The --fps overlay: the frames per second that went on show, measured over the last second,
// drawn in small digits at the bottom left of the picture that goes to the screen. It is the
// host's own: the program never sees it, and screenshots are taken without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zav::host {

class FpsOverlay {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FpsOverlay(Clock::time_point start) : window_start_(start) {}

  // A frame went on show.
  void frame() { ++frames_in_window_; }
  // Looks at the time: once a second has gone by since the last measurement, the rate of that
  // second is taken. True when the text to show changed.
  bool tick(Clock::time_point now);

  std::optional<double> rate() const { return rate_; }
  // "FPS: 56.4" (one decimal), or "FPS: -" before the first second is over.
  std::string text() const;
  // Draws the text on a dark box into a 640 x 400 picture of 0x00RRGGBB pixels.
  void draw(std::span<uint32_t> picture) const;

 private:
  Clock::time_point window_start_;
  uint64_t frames_in_window_ = 0;
  std::optional<double> rate_;
  std::string text_ = "FPS: -";
};

// Where the overlay lies in the 640 x 400 picture for a text of this many characters.
struct OverlayBox {
  int x, y, width, height;
};
OverlayBox fps_overlay_box(std::size_t characters);

}  // namespace zav::host
