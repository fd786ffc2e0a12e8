/*
 * Runs the saver to its end on a machine made for that run and gathers the outcome in one result.
 * The driver calls back into Watch, which counts new frames, passes them to the caller's watcher
 * and asks the driver to end. The picture functions can be used from inside that watcher, to copy
 * the page on show and reduce it to a hash.
 */
#include "harness/saver_harness.h"

#include "app/program.h"
#include "host/screen.h"
#include "machine/firmware/keyboard_bios.h"

namespace zav::harness {

namespace {

// Hands each frame on show to the run's watcher until the run is to end.
class Watch final : public host::ProgramEvents {
 public:
  Watch(machine::Machine& machine, const SaverRun& run, SaverResult& result)
      : machine_(machine), run_(run), result_(result), driver_(machine, *this) {}

  host::ProgramDriver& driver() { return driver_; }

  void page_written(bool new_frame) override {
    if (!new_frame || driver_.ending()) return;
    const int frame = result_.shown++;
    const bool go_on = !run_.on_show || run_.on_show(machine_, frame);
    // Time moves on only after the watcher has returned, so the watcher sees the clock without
    // this frame's cost.
    machine_.clock().frame_shown(run_.frame_ns);
    if (!go_on || result_.shown == run_.frames) driver_.end();
  }
  void output(std::string_view text) override { result_.output += text; }

 private:
  machine::Machine& machine_;
  const SaverRun& run_;
  SaverResult& result_;
  host::ProgramDriver driver_;
};

}  // namespace

SaverResult run_saver(const SaverRun& run) {
  machine::Machine machine(run.machine);
  SaverResult result;
  Watch watch(machine, run, result);
  // The test in page_written cannot catch 0, because shown is already at least 1 there.
  if (run.frames == 0) watch.driver().end();
  machine.set_trace(run.trace);
  auto saver = [&run](machine::Machine& m, int argc, const char* const* argv) {
    return run_program_with(m, argc, argv, run.loop);
  };
  result.status = watch.driver().run(saver, run.arguments, run.program_path.c_str());
  if (run.trace) result.trace = machine.trace();
  result.keys_left = machine.keyboard().buffered();
  return result;
}

void screen(machine::Machine& machine, Picture& into) {
  into.resize(host::picture_pixels);
  machine.scan_out(into);
}

Picture screen(machine::Machine& machine) {
  Picture pixels;
  screen(machine, pixels);
  return pixels;
}

uint64_t picture_hash(std::span<const uint32_t> pixels) {
  uint64_t hash = 1469598103934665603ull;
  const uint32_t* p = pixels.data();
  const std::size_t n = pixels.size();
  // Testing i + 1 keeps an empty span from wrapping below zero; five pixels hash as pairs 0-1 and
  // 2-3, then 4 alone.
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    hash = (hash ^ (uint64_t{p[i]} << 32 | p[i + 1])) * 1099511628211ull;
  }
  if (n % 2 != 0) hash = (hash ^ p[n - 1]) * 1099511628211ull;
  return hash;
}

}  // namespace zav::harness
