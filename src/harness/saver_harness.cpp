#include "harness/saver_harness.h"

#include "app/program.h"
#include "machine/keyboard_bios.h"

namespace zav::harness {

namespace {
constexpr uint8_t esc_key = 0x00;
}  // namespace

SaverResult run_saver(const SaverRun& run) {
  machine::Machine machine(run.machine);
  SaverResult result;
  int display_ons = 0;
  bool ending = run.frames == 0;
  machine.hooks().graphics_display = [&display_ons](bool on) { display_ons += on ? 1 : 0; };
  machine.hooks().output = [&result](std::string_view text) { result.output += text; };
  machine.hooks().display_page = [&](int) {
    if (ending || display_ons < 2 || !machine.graphics_display_on()) return;
    const int frame = result.shown++;
    const bool go_on = !run.on_show || run.on_show(machine, frame);
    if (!go_on || result.shown == run.frames) {
      ending = true;
      machine.key_down(esc_key);
    }
  };
  if (run.frames == 0) machine.key_down(esc_key);
  machine.set_trace(run.trace);

  std::vector<const char*> argv{run.program_path.c_str()};
  for (const std::string& argument : run.arguments) argv.push_back(argument.c_str());
  result.status = run_program_with(machine, static_cast<int>(argv.size()), argv.data(), run.loop);
  if (run.trace) result.trace = machine.trace();
  result.keys_left = machine.keyboard().buffered();
  return result;
}

void screen(machine::Machine& machine, Picture& into) {
  into.resize(static_cast<std::size_t>(machine::Machine::screen_width) *
              machine::Machine::screen_height);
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
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    hash = (hash ^ (uint64_t{p[i]} << 32 | p[i + 1])) * 1099511628211ull;
  }
  if (n % 2 != 0) hash = (hash ^ p[n - 1]) * 1099511628211ull;
  return hash;
}

}  // namespace zav::harness
