// The run of every host, from its arguments to its exit status: the options (and --help,
// --version), the screenshot's target checked before the run, drive A:, the machine and its
// pacing, the window, the run and its end, the closing lines on standard error, a standard
// output that failed, the status. A platform hands in what is its own (platform.h).
#pragma once

#include <string>
#include <vector>

#include "host/platform.h"
#include "host/program_driver.h"

namespace zav::host {

// args excludes the executable's name. When the display was lost or the screen hung (the
// report says so), the process ends here once everything is written: the libraries' exit
// handlers would talk to the broken connection, and a screen left behind may not be destroyed.
int host_main(const std::vector<std::string>& args, const ProgramEntry& program,
              Platform& platform);

}  // namespace zav::host
