// zav: the screen saver on the PC-9801 model, in a window, full screen, headless, or inside a
// screen-saver daemon's window. What is Linux's own: the file descriptors of standard output
// and error, the data folder looked up as the desktop's programs look (data_lookup.h), the SDL
// window, PNG files by libpng written as files/output_file.h writes, POSIX signals, and memory
// held back for the way out.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "files/output_file.h"
#include "host/fault_guard.h"
#include "host/host_main.h"
#include "host/message_prefix.h"
#include "host/termination_signals.h"
#include "linux/data_lookup.h"
#include "linux/fd_output_stream.h"
#include "linux/gettext_translation.h"
#include "linux/monotonic_sleeper.h"
#include "linux/termination_exit.h"
#include "linux/png_writer.h"
#include "linux/sdl_screen.h"

namespace {

using namespace zav;

class LinuxPlatform final : public host::Platform {
 public:
  explicit LinuxPlatform(std::filesystem::path executable_dir)
      : executable_dir_(std::move(executable_dir)),
        translation_(host::gettext_translation(executable_dir_, ZAV_INSTALLED_LOCALE_DIR)) {}

  host::OutputStream& out() override { return out_; }
  host::OutputStream& err() override { return err_; }
  host::Translation translation() const override { return translation_; }
  // Where no folder holds a set, or a folder that holds part of one is passed over, the user
  // hears which and why: a set in ~/.local/share/zav that is passed over is not taken in
  // silence for the stock pictures.
  host::DataSource default_data() override {
    const host::DataLookup lookup =
        host::look_up_data({executable_dir_, ZAV_INSTALLED_DATA_DIR, std::getenv});
    host::DataSource data{lookup.folder, {}, {}};
    for (const host::PassedOver& passed : lookup.passed_over) {
      data.notes.push_back(host::message(host::gettext_say(
          "the pattern files in %s are passed over: %s", {passed.folder.string(), passed.why})));
    }
    if (!lookup.found) {
      std::string tried;
      for (const std::filesystem::path& folder : lookup.tried) {
        tried += (tried.empty() ? "" : ", ") + folder.string();
      }
      data.notes.push_back(host::message(host::gettext_say(
          "no folder holds the pattern files (looked in %s); --data FOLDER names one", {tried})));
    }
    return data;
  }
  // A sleep that a storm of signals cannot stretch.
  host::Sleeper sleeper() override { return host::sleep_until_monotonic; }
  std::unique_ptr<host::Screen> make_screen(const host::HostOptions& options) override {
    return host::make_sdl_screen(options);
  }
  OutputFile output_file(const std::filesystem::path& path) override {
    auto target = std::make_shared<const files::OutputTarget>(path);
    return {target->problem(), [target](std::span<const uint8_t> bytes) { return target->write(bytes); }};
  }
  std::string encode_png(std::span<const uint32_t> picture, std::vector<uint8_t>& png) override {
    return host::encode_png(picture, host::picture_width, host::picture_height, png);
  }

 private:
  std::filesystem::path executable_dir_;  // empty when unknown
  host::Translation translation_;
  host::FdOutputStream out_{1, host::termination_requested};
  host::FdOutputStream err_{2, host::termination_requested};
};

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
  host::install_termination_signals();
  out_of_memory_reserve = std::malloc(reserve_size);
  if (out_of_memory_reserve == nullptr) {
    std::fputs("zav: out of memory\n", stderr);
    return 1;
  }
  std::set_new_handler(on_out_of_memory);
  const int status = host::run_guarded([&] {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    LinuxPlatform platform(ec ? std::filesystem::path{} : executable.parent_path());
    return host::host_main(args, program_main, platform);
  });
  // A run that a termination signal ended well ends by that signal; one that failed keeps its
  // status, which says so.
  if (const int signal_number = host::termination_signal(); signal_number != 0 && status == 0) {
    host::end_by_signal(signal_number);
  }
  return status;
}
