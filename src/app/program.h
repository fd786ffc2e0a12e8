// The program's entry point: the argument count and vector as MS-DOS passes them (the first is
// the program's own path, "A:\ZAV.EXE" when the host starts it); returns the exit status.
#pragma once

namespace zav::machine {
class Machine;
}

namespace zav {

int program_main(machine::Machine& machine, int argc, const char* const* argv);

}  // namespace zav
