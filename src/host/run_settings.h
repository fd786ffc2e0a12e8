// The run that the host options ask for, the same for every host (the command line's, the web
// page's, Windows'): when it ends and what the program is given. Each host then adds what is
// its own: where the screenshot and the program's output go, how a stop is asked for, and on
// which thread the screen is called.
#pragma once

#include "host/host_options.h"
#include "host/run_loop.h"

namespace zav::host {

RunSettings run_settings(const HostOptions& options);

}  // namespace zav::host
