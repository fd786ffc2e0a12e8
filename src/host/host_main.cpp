#include "host/host_main.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "files/output_file.h"
#include "host/data_lookup.h"
#include "host/output_stream.h"
#include "linux/png_writer.h"
#include "host/run_settings.h"
#include "host/termination_signals.h"

namespace zav::host {

namespace {

// The status after the program's messages or the help went out: 1 when they could not.
int after_output(const OutputStream& out, OutputStream& err, int status) {
  if (out.failure().empty()) return status;
  err.write("zav: cannot write to standard output: " + out.failure() + "\n");
  return 1;
}

}  // namespace

std::filesystem::path default_data_directory(const std::filesystem::path& executable_dir) {
  return find_data_directory({executable_dir, ZAV_INSTALLED_DATA_DIR, std::getenv});
}

int host_main(const std::vector<std::string>& args, const ProgramEntry& program,
              const ScreenFactory& make_screen, const std::filesystem::path& executable_dir) {
  OutputStream out(1, termination_requested);
  OutputStream err(2, termination_requested);
  ParseResult parsed = parse_host_options(args);
  if (!parsed.ok()) {
    err.write(parsed.error + "\n");
    return 2;
  }
  const HostOptions& options = parsed.options;
  if (options.help || options.version) {
    out.write(options.help ? help_text() : version_text());
    return after_output(out, err, 0);
  }
  for (const std::string& note : parsed.notes) err.write(note + "\n");

  // The screenshot's target is looked at once, now: one that could never be written is refused
  // before the run, not after it, and one that leads elsewhere at the end is not written.
  std::shared_ptr<const files::OutputTarget> shot_target;
  if (!options.screenshot.empty()) {
    shot_target = std::make_shared<const files::OutputTarget>(options.screenshot);
    if (const std::string& problem = shot_target->problem(); !problem.empty()) {
      err.write("zav: cannot write the screenshot " + options.screenshot.string() + ": " +
                problem + "\n");
      return 1;
    }
  }

  const std::filesystem::path data_dir =
      options.data.empty() ? default_data_directory(executable_dir) : options.data;
  machine::Machine machine(machine_options(options, data_dir));
  std::unique_ptr<Screen> screen = options.headless ? nullptr : make_screen(options);

  RunSettings settings = run_settings(options);
  if (shot_target) settings.screenshot = png_screenshot(shot_target, options.screenshot);
  settings.output = [&out](std::string_view text) { out.write(text); };
  const RunReport report = run_program(machine, program, settings, screen.get());
  const int status = after_output(out, err, exit_status(report));

  for (const std::string& line : closing_lines(options, report, machine.unmodelled())) {
    err.write(line + "\n");
  }
  if (report.display_lost || report.screen_abandoned) {
    // The libraries' exit handlers would talk to the broken or hung display connection
    // (OpenGL's blocks on it for good), and a screen left behind must not be destroyed:
    // everything is written, so the process ends here.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace zav::host
