/*
 * A limit is met at equality: 1.5 seconds ends the run at 1,500,000,000 ns. Unset limits are
 * skipped, and a given stop_requested replaces termination_requested().
 */
#include "host/run_end.h"

#include "host/termination_signals.h"

namespace zav::host {

std::optional<EndReason> end_due(const EndLimits& limits, uint64_t frames, int64_t elapsed_ns) {
  const bool stop = limits.stop_requested ? limits.stop_requested() : termination_requested();
  if (stop) return EndReason::signal;
  if (limits.frames && frames >= *limits.frames) return EndReason::limit;
  if (limits.seconds && static_cast<double>(elapsed_ns) / 1e9 >= *limits.seconds) {
    return EndReason::limit;
  }
  return std::nullopt;
}

}  // namespace zav::host
