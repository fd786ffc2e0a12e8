/*
 * Ties the machine's hooks to a ProgramEvents object for the driver's lifetime and turns the
 * program's return or termination into an exit status. Once end() has pressed ESC, key_up()
 * withholds its release.
 */
#include "host/program_driver.h"

#include <vector>

namespace zav::host {

ProgramDriver::ProgramDriver(machine::Machine& machine, ProgramEvents& events)
    : machine_(machine), events_(events), rule_(machine.display_page()) {
  machine::HostHooks& hooks = machine_.hooks();
  hooks.graphics_display = [this](bool on) { events_.display_switched(on); };
  hooks.retrace = [this] { events_.retrace(); };
  hooks.display_page = [this](int page) {
    const bool frame = rule_.page_written(page, machine_.graphics_display_on());
    // Counted before the event goes out, so a handler that reads frames() sees this frame
    // included.
    if (frame) ++frames_;
    events_.page_written(frame);
  };
  hooks.output = [this](std::string_view text) { events_.output(text); };
  hooks.dos_file = [this](const machine::DosFileEvent& event) { events_.file_call(event); };
}

// The hooks capture this, so they must not outlive the driver; the whole set is cleared.
ProgramDriver::~ProgramDriver() { machine_.hooks() = machine::HostHooks{}; }

int ProgramDriver::run(const ProgramEntry& program, std::span<const std::string> arguments,
                       const char* path) {
  std::vector<const char*> argv;
  argv.push_back(path);
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const int argc = static_cast<int>(argv.size());
  // The closing null is not counted: two arguments give argc 3 and a null argv[3].
  argv.push_back(nullptr);
  try {
    return program(machine_, argc, argv.data());
  } catch (const machine::ProgramTerminated& terminated) {
    return terminated.status;
  }
}

void ProgramDriver::end() {
  // Repeated calls press ESC only once.
  if (ending_) return;
  ending_ = true;
  machine_.key_down(esc_key);
}

void ProgramDriver::key_up(uint8_t code) {
  if (code == esc_key && ending_) return;  // held until the program has gone
  machine_.key_up(code);
}

}  // namespace zav::host
