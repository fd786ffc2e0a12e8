// The program's entry point: the argument count and vector as MS-DOS passes them (the first is
// the program's own path, "A:\ZAV.EXE" when the host starts it); returns the exit status.
#pragma once

#include "app/frame_loop.h"

namespace zav::machine {
class Bus;
}

namespace zav {

// The exit statuses of a run that did not go well: after the usage text, and after
// "error : can't load data" (a start that failed is not reported as success to whoever
// started the saver).
inline constexpr int usage_status = 255;
inline constexpr int load_failure_status = 1;

int program_main(machine::Bus& bus, int argc, const char* const* argv);

// The same run with the frame loop's own options: tests use it for the frame clears that the
// saver itself never asks for. The benchmark flag still comes from the command line.
int run_program_with(machine::Bus& bus, int argc, const char* const* argv,
                     FrameLoopOptions loop);

}  // namespace zav
