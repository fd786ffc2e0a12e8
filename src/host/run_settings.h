// The run that the host options ask for, the same for every host (the command line's, the web
// page's, Windows'): when it ends and what the program is given. host_main.h adds what its
// platform gives: where the screenshot and the program's output go, how a stop is asked for,
// and on which thread the screen is called. After the run, the lines for standard error are the
// same for every host too.
#pragma once

#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/run_loop.h"
#include "machine/machine.h"

namespace zav::host {

RunSettings run_settings(const HostOptions& options);

// What the run leaves for standard error, in order: the run's own errors, the note after the
// program's usage text, and with --stats what reached a gap of the machine's model (when
// anything did: the counts, and the first few gaps by name) and the stats line, last.
// The --stats lines stay in English whatever the language: scripts read them.
std::vector<std::string> closing_lines(const HostOptions& options, const RunReport& report,
                                       const machine::Unmodelled& gaps,
                                       const Translation& translate = {});

}  // namespace zav::host
