#include "host/host_main.h"

#include <cstdio>
#include <ctime>

#include "host/termination_signals.h"

namespace zav::host {

namespace {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

machine::CalendarTime local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  machine::CalendarTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  return t;
}

std::filesystem::path default_data_directory(const std::filesystem::path& executable_dir) {
  std::error_code ec;
  if (!executable_dir.empty() && std::filesystem::is_regular_file(executable_dir / "zav16.bft", ec)) {
    return executable_dir;
  }
  // Installed under another prefix than the one configured: bin/zav beside share/zav.
  const std::filesystem::path beside = executable_dir.parent_path() / "share" / "zav";
  if (!executable_dir.empty() && std::filesystem::is_regular_file(beside / "zav16.bft", ec)) {
    return beside;
  }
  return ZAV_INSTALLED_DATA_DIR;
}

machine::MachineOptions machine_options(const HostOptions& options,
                                        const std::filesystem::path& data_dir) {
  machine::MachineOptions m;
  m.drive_a = data_dir;
  m.dos_kb = options.dos_kb;
  m.ems_pages = options.ems_pages;
  m.clock.pacing = options.fast ? machine::Pacing::virtual_time : machine::Pacing::real;
  m.clock.start = options.time ? *options.time : local_time_now();
  return m;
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

  const std::filesystem::path data_dir =
      options.data.empty() ? default_data_directory(executable_dir) : options.data;
  install_termination_signals();

  machine::Machine machine(machine_options(options, data_dir));
  std::unique_ptr<Screen> screen = options.headless ? nullptr : make_screen(options);

  RunSettings settings;
  settings.frames = options.frames;
  settings.seconds = options.seconds;
  settings.screenshot = options.screenshot;
  settings.program_args = options.program_args;
  const RunReport report = run_program(machine, program, settings, screen.get());

  for (const std::string& line : report.errors) print(stderr, line + "\n");
  if (options.stats) print(stderr, stats_line(report) + "\n");
  return exit_status(report);
}

}  // namespace zav::host
