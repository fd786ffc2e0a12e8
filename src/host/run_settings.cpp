/*
 * Copies the run's limits, program arguments and overlay switch out of the host options, and after
 * the run gathers its report and the machine's gap counts into lines that are returned, not
 * printed.
 */
#include "host/run_settings.h"

namespace zav::host {

// Fields not set here keep RunSettings' own initial values, for the caller to fill in.
RunSettings run_settings(const HostOptions& options) {
  RunSettings settings;
  settings.frames = options.frames;
  settings.seconds = options.seconds;
  settings.program_args = options.program_args;
  settings.fps_overlay = options.fps;
  return settings;
}

std::vector<std::string> closing_lines(const HostOptions& options, const RunReport& report,
                                       const machine::Unmodelled& gaps,
                                       const Translation& translate) {
  // A copy: the lines added below leave the report as it was.
  std::vector<std::string> lines = report.errors;
  if (auto note = usage_note(options, report.status, translate)) lines.push_back(*note);
  if (options.stats) {
    if (gaps.total() != 0) {
      lines.push_back("not modelled: " + std::to_string(gaps.port_reads()) + " port reads, " +
                      std::to_string(gaps.port_writes()) + " port writes, " +
                      std::to_string(gaps.interrupts()) + " interrupt calls: " + gaps.names(5));
    }
    // Outside the test for gaps, so a run with none still gets this line.
    lines.push_back(stats_line(report));
  }
  return lines;
}

}  // namespace zav::host
