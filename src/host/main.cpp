// zav: the screen saver on the PC-9801 model, in a window, full screen, headless, or inside a
// screen-saver daemon's window.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "host/host_main.h"
#include "host/sdl_screen.h"
#include "host/termination_signals.h"

int main(int argc, char** argv) {
  // First of all: a termination signal from now on ends the run in order.
  zav::host::install_termination_signals();
  // What escapes has already unwound the run, the window and the machine.
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return zav::host::host_main(args, zav::program_main, zav::host::make_sdl_screen,
                                ec ? std::filesystem::path{} : executable.parent_path());
  } catch (const std::bad_alloc&) {
    std::fputs("zav: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zav: %s\n", e.what());
  } catch (...) {
    std::fputs("zav: stopped by an unknown fault\n", stderr);
  }
  return 1;
}
