// When a run ends other than by the user's ESC or the program's own end: after so many frames
// on show, after so many seconds of wall-clock time, on a termination signal, when the window
// is closed or cannot be had.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace zav::host {

enum class EndReason : uint8_t { limit, signal, closed, no_window };

struct EndLimits {
  std::optional<uint64_t> frames;
  std::optional<double> seconds;
  // Whether a termination signal has come; termination_requested() when empty.
  std::function<bool()> stop_requested;
};

// What ends the run now, if anything: a signal first, then a limit.
std::optional<EndReason> end_due(const EndLimits& limits, uint64_t frames, int64_t elapsed_ns);

}  // namespace zav::host
