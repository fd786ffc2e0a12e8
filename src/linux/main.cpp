// zav: the screen saver on the PC-9801 model, in a window, full screen, headless, or inside a
// screen-saver daemon's window.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "host/fault_guard.h"
#include "host/host_main.h"
#include "linux/sdl_screen.h"
#include "host/termination_signals.h"

namespace {

// Memory held back from the start for the way out: the first allocation that fails gives it
// back and throws, so that the exception, the unwinding and the message find room. A new
// handler is handed no context, so the reserve has to live here.
constexpr std::size_t reserve_size = 256 << 10;
void* out_of_memory_reserve = nullptr;

void on_out_of_memory() {
  std::free(out_of_memory_reserve);
  out_of_memory_reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a termination signal from now on ends the run in order.
  zav::host::install_termination_signals();
  out_of_memory_reserve = std::malloc(reserve_size);
  if (out_of_memory_reserve == nullptr) {
    std::fputs("zav: out of memory\n", stderr);
    return 1;
  }
  std::set_new_handler(on_out_of_memory);
  return zav::host::run_guarded([&] {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return zav::host::host_main(args, zav::program_main, zav::host::make_sdl_screen,
                                ec ? std::filesystem::path{} : executable.parent_path());
  });
}
