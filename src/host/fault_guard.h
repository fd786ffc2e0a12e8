// The outermost frame of a host's main(): what escapes the run has already unwound the run, the
// window and the machine, and ends the process with one line on standard error and status 1.
#pragma once

#include <functional>

namespace zav::host {

int run_guarded(const std::function<int()>& run);

}  // namespace zav::host
