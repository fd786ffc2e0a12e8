#include "host/host_main.h"

#include <cstdio>
#include <cstdlib>

#include "files/output_file.h"
#include "host/data_lookup.h"
#include "host/png_writer.h"
#include "host/run_settings.h"

namespace zav::host {

namespace {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::filesystem::path default_data_directory(const std::filesystem::path& executable_dir) {
  return find_data_directory({executable_dir, ZAV_INSTALLED_DATA_DIR, std::getenv});
}

int host_main(const std::vector<std::string>& args, const ProgramEntry& program,
              const ScreenFactory& make_screen, const std::filesystem::path& executable_dir) {
  ParseResult parsed = parse_host_options(args);
  if (!parsed.ok()) {
    print(stderr, parsed.error + "\n");
    return 2;
  }
  const HostOptions& options = parsed.options;
  if (options.help) {
    print(stdout, help_text());
    return 0;
  }
  if (options.version) {
    print(stdout, version_text());
    return 0;
  }
  for (const std::string& note : parsed.notes) print(stderr, note + "\n");

  // A screenshot that could never be written is refused before the run, not after it.
  if (!options.screenshot.empty()) {
    if (const std::string problem = files::output_target_problem(options.screenshot);
        !problem.empty()) {
      print(stderr, "zav: cannot write the screenshot " + options.screenshot.string() + ": " +
                        problem + "\n");
      return 1;
    }
  }

  const std::filesystem::path data_dir =
      options.data.empty() ? default_data_directory(executable_dir) : options.data;
  machine::Machine machine(machine_options(options, data_dir));
  std::unique_ptr<Screen> screen = options.headless ? nullptr : make_screen(options);

  RunSettings settings = run_settings(options);
  if (!options.screenshot.empty()) settings.screenshot = png_screenshot(options.screenshot);
  const RunReport report = run_program(machine, program, settings, screen.get());

  for (const std::string& line : report.errors) print(stderr, line + "\n");
  if (auto note = usage_note(options, report.status)) print(stderr, *note + "\n");
  if (options.stats) {
    // What reached a gap of the machine's model, when anything did; the stats line stays last.
    const machine::UnmodelledCounts& gaps = machine.unmodelled();
    if (gaps.total() != 0) {
      print(stderr, "not modelled: " + std::to_string(gaps.port_reads) + " port reads, " +
                        std::to_string(gaps.port_writes) + " port writes, " +
                        std::to_string(gaps.interrupts) + " interrupt calls\n");
    }
    print(stderr, stats_line(report) + "\n");
  }
  if (report.display_lost) {
    // The libraries' exit handlers would talk to the broken display connection (OpenGL's
    // blocks on it for good): everything is written, so the process ends here.
    std::fflush(nullptr);
    std::_Exit(exit_status(report));
  }
  return exit_status(report);
}

}  // namespace zav::host
