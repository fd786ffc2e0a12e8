#include "host/present_pacing.h"

#include "machine/chips/display_controller.h"

namespace zav::host {

namespace {

// One refresh of the PC-98's display.
constexpr int64_t display_period_ns = machine::DisplayController::period_ns;

// No retrace wait for this long: the program draws as fast as it can.
constexpr int64_t retrace_gap_ns = 3 * display_period_ns;

}  // namespace

bool PresentPacing::refresh_due(int64_t now_ns) const {
  return !any_present_ || now_ns - last_present_ns_ >= display_period_ns;
}

void PresentPacing::presented(int64_t now_ns) {
  any_present_ = true;
  last_present_ns_ = now_ns;
}

void PresentPacing::retrace(int64_t now_ns) {
  any_retrace_ = true;
  last_retrace_ns_ = now_ns;
}

bool PresentPacing::due_at_retrace(int64_t now_ns) const {
  return pacing_ == machine::Pacing::real || refresh_due(now_ns);
}

bool PresentPacing::due_at_frame(int64_t now_ns) const {
  const bool no_waits = !any_retrace_ || now_ns - last_retrace_ns_ > retrace_gap_ns;
  return no_waits && refresh_due(now_ns);
}

}  // namespace zav::host
