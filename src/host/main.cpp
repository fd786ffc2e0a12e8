// zav: the screen saver on the PC-9801 model, in a window, full screen, headless, or inside a
// screen-saver daemon's window.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "host/host_main.h"
#include "host/sdl_screen.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return zav::host::host_main(args, zav::program_main, zav::host::make_sdl_screen,
                              ec ? std::filesystem::path{} : executable.parent_path());
}
