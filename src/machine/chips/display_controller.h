// The display controllers' status and the graphics display switch.
//
// Port A0h reads the status of the graphics display controller, port 60h that of the text
// controller; both follow the same timing, from the machine's clock: bit 5 is the vertical
// retrace, bit 2 (FIFO empty) is always set, the other bits are 0.
//
// Timing of the 400-line mode: a frame is 440 lines, 400 on screen and 40 of vertical blank,
// 56.42 frames a second (exactly 5642 in 100 s, counted in whole nanoseconds without drift).
// Bit 5 is high for the whole 40-line blank that follows the 400 visible lines (about 1.61 ms
// of every 17.72 ms), not only for the 8-line sync pulse within it: a wait loop sees the same
// edges either way, and the longer high time leaves a poll more room. The retrace goes on
// while the graphics display is off; switching it off only hides the planes.
//
// A status read that would give the same value as the previous read of that port waits until
// the bit changes and gives the new value: a poll loop then sleeps (real pacing) or moves
// virtual time straight to the edge, and never spins.
// Not modelled: the controllers' command and parameter ports (drawing, scrolling, zoom, cursor
// forms), light pen, and interlaced or 200-line timing.
#pragma once

#include <array>
#include <cstdint>

#include "machine/clock.h"

namespace zav::machine {

class DisplayController {
 public:
  static constexpr uint64_t frames_per_100_s = 5642;
  // One frame, 17.72 ms, rounded down to whole nanoseconds, for a host that paces pictures by
  // the display (the retrace timing itself keeps the exact 5642 frames in 100 s).
  static constexpr int64_t period_ns = 100'000'000'000 / frames_per_100_s;
  static constexpr uint64_t lines_per_frame = 440;
  static constexpr uint64_t visible_lines = 400;
  static constexpr uint8_t status_fifo_empty = 0x04;
  static constexpr uint8_t status_retrace = 0x20;

  enum class StatusPort : uint8_t { graphics, text };  // A0h, 60h

  explicit DisplayController(Clock& clock) : clock_(clock) {}

  // A status read at the current machine time; retrace_began is set when this read is the
  // first to see a retrace that the previous read of the port had not.
  uint8_t read_status(StatusPort port, bool& retrace_began);

  bool graphics_display_on() const { return graphics_on_; }
  void set_graphics_display(bool on) { graphics_on_ = on; }

  // The timing itself, for tests and the host.
  static bool in_retrace(uint64_t t_ns);
  static uint64_t next_change(uint64_t t_ns);  // first moment after t at which bit 5 flips
  static uint64_t retrace_start(uint64_t frame);  // the moment frame's vertical blank begins
  static uint64_t line_at(uint64_t t_ns);         // lines since time 0
  static uint64_t line_start(uint64_t line);      // first nanosecond of a line

 private:
  struct LastRead {
    bool valid = false;
    bool retrace = false;
  };
  Clock& clock_;
  std::array<LastRead, 2> last_{};
  bool graphics_on_ = false;
};

}  // namespace zav::machine
