/*
 * Carries one run from its arguments to its exit status. A bad option, help or version, and a
 * screenshot target that cannot be written leave early through refused(), before run_starts() is
 * called and before a machine exists. Otherwise the platform's pieces go into the machine's setup
 * and the run's settings, run_program() takes over, and its report decides the status, the closing
 * lines and how the process ends. Either way the platform hears of the end through run_over().
 */
#include "host/host_main.h"

#include <cstdio>
#include <cstdlib>

#include "host/machine_setup.h"
#include "host/message_prefix.h"
#include "host/run_settings.h"
#include "machine/machine.h"

namespace zav::host {

namespace {

void write_line(OutputStream& stream, std::string_view line) {
  stream.write(std::string(line) + "\n");
}

// The status after the program's messages or the help went out: 1 when they could not.
int after_output(Platform& platform, const Translation& tr, int status) {
  // A failed write outranks the status passed in: a run that ended with 3 returns 1 here.
  const std::string failure = platform.out().failure();
  if (failure.empty()) return status;
  write_line(platform.err(), message(say(tr, "cannot write to standard output: %s", {failure})));
  return 1;
}

// The report is null because no program ran.
int refused(Platform& platform, int status) {
  platform.run_over(status, nullptr);
  return status;
}

}  // namespace

int host_main(const std::vector<std::string>& args, const ProgramEntry& program,
              Platform& platform) {
  OutputStream& err = platform.err();
  const Translation tr = platform.translation();
  const ParseResult parsed = parse_host_options(args, tr);
  if (!parsed.ok()) {
    write_line(err, parsed.error);
    // Status 2 marks a command line that was refused; failures to write give 1.
    return refused(platform, 2);
  }
  const HostOptions& options = parsed.options;
  if (options.help || options.version) {
    platform.out().write(options.help ? help_text(tr) + platform.help_addendum() : version_text());
    return refused(platform, after_output(platform, tr, 0));
  }
  for (const std::string& note : parsed.notes) write_line(err, note);

  // The screenshot's target is looked at once, now: one that could never be written is refused
  // before the run, not after it, and one that leads elsewhere at the end is not written.
  ScreenshotSink screenshot = platform.default_screenshot(options);
  if (!options.screenshot.empty()) {
    Platform::OutputFile file = platform.output_file(options.screenshot);
    if (!file.problem.empty()) {
      write_line(err, message(say(tr, "cannot write the screenshot %s",
                                  {options.screenshot.string() + ": " + file.problem})));
      return refused(platform, 1);
    }
    // The sink refers to platform, which must outlive the settings that the sink is moved into.
    screenshot = png_file_screenshot(
        options.screenshot,
        [&platform](std::span<const uint32_t> picture, std::vector<uint8_t>& png) {
          return platform.encode_png(picture, png);
        },
        std::move(file.write));
  }
  platform.run_starts(options);

  machine::MachineOptions setup = machine_options(options, options.data);
  // default_data() is asked only without --data, so its notes cannot appear beside a folder the
  // user named.
  if (options.data.empty()) {
    DataSource data = platform.default_data();
    for (const std::string& note : data.notes) write_line(err, note);
    setup.drive_a = std::move(data.folder);
    setup.drive_a_files = std::move(data.files);
  }
  // A sleeper may wake early: the machine's clock sleeps again until the moment.
  if (!options.fast) setup.clock.sleep_until = platform.sleeper();
  machine::Machine machine(std::move(setup));
  // A null screen is how run_program() gets a run without a window.
  std::unique_ptr<Screen> screen = options.headless ? nullptr : platform.make_screen(options);

  RunSettings settings = run_settings(options);
  settings.screenshot = std::move(screenshot);
  settings.output = [&platform](std::string_view text) { platform.out().write(text); };
  settings.stop_requested = platform.stop_requested();
  settings.present_mode = platform.present_mode();
  settings.translate = tr;
  const RunReport report = run_program(machine, program, settings, screen.get());
  const int status = after_output(platform, tr, exit_status(report));

  for (const std::string& line : closing_lines(options, report, machine.unmodelled(), tr)) {
    write_line(err, line);
  }
  platform.run_over(status, &report);
  if (report.display_lost || report.screen_abandoned) {
    // _Exit runs no destructors or exit handlers and need not write out stdio's buffers, so they
    // are flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace zav::host
