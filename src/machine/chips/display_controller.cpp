#include "machine/chips/display_controller.h"

#include <cstddef>

namespace zav::machine {
namespace {

constexpr uint64_t ns_per_100_s = 100'000'000'000;
constexpr uint64_t lines_per_100_s =
    DisplayController::frames_per_100_s * DisplayController::lines_per_frame;

}  // namespace

// Both conversions split the time into whole 100 s spans first, so that no product overflows
// 64 bits however long the machine runs.
uint64_t DisplayController::line_at(uint64_t t_ns) {
  return t_ns / ns_per_100_s * lines_per_100_s +
         t_ns % ns_per_100_s * lines_per_100_s / ns_per_100_s;
}

uint64_t DisplayController::line_start(uint64_t line) {
  const uint64_t rest = line % lines_per_100_s;
  return line / lines_per_100_s * ns_per_100_s +
         (rest * ns_per_100_s + lines_per_100_s - 1) / lines_per_100_s;
}

bool DisplayController::in_retrace(uint64_t t_ns) {
  return line_at(t_ns) % lines_per_frame >= visible_lines;
}

uint64_t DisplayController::retrace_start(uint64_t frame) {
  return line_start(frame * lines_per_frame + visible_lines);
}

uint64_t DisplayController::next_change(uint64_t t_ns) {
  const uint64_t line = line_at(t_ns);
  const uint64_t frame = line / lines_per_frame;
  if (line % lines_per_frame < visible_lines) return retrace_start(frame);
  return line_start((frame + 1) * lines_per_frame);
}

uint8_t DisplayController::read_status(StatusPort port, bool& retrace_began) {
  LastRead& last = last_[static_cast<std::size_t>(port)];
  uint64_t now = clock_.now_ns();
  bool retrace = in_retrace(now);
  // The same value again: wait for the edge and give the value it brings. Under real pacing
  // the host may wake us late, even past the 1.6 ms of the blank when it is busy; the edge we
  // slept for has still come, so the poll sees it and no refresh is dropped.
  if (last.valid && retrace == last.retrace) {
    clock_.wait_until(next_change(now));
    retrace = !retrace;
  }
  retrace_began = retrace && last.valid && !last.retrace;
  last = {true, retrace};
  return static_cast<uint8_t>(status_fifo_empty | (retrace ? status_retrace : 0));
}

}  // namespace zav::machine
