// When the picture goes to the screen. With the machine's real clock every retrace the program
// waits for is a refresh of the display, and each presents. With the virtual clock retraces
// come as fast as the program waits for them: at most one present a refresh of wall-clock
// time. A program that waits for no retrace (benchmark mode) gets its presents from its page
// switches instead, at the display's rate.
#pragma once

#include <cstdint>

#include "machine/clock.h"

namespace zav::host {

class PresentPacing {
 public:
  explicit PresentPacing(machine::Pacing pacing) : pacing_(pacing) {}

  // Times are the host's steady clock, in nanoseconds.
  // The program saw a retrace begin.
  void retrace(int64_t now_ns);
  // Whether to present at that retrace, or at a frame that went on show.
  bool due_at_retrace(int64_t now_ns) const;
  bool due_at_frame(int64_t now_ns) const;
  void presented(int64_t now_ns);

 private:
  bool refresh_due(int64_t now_ns) const;

  machine::Pacing pacing_;
  bool any_present_ = false;
  int64_t last_present_ns_ = 0;
  bool any_retrace_ = false;
  int64_t last_retrace_ns_ = 0;
};

}  // namespace zav::host
