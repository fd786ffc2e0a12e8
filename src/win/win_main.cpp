// zav.scr: the screen saver on the PC-9801 model as a Windows screen saver. Windows starts it
// with /s (full screen on every monitor), /p HWND (inside the settings' preview), /c or no
// argument (the settings dialog); with host options or the program's own it runs as zav does
// on Linux (a window, full screen, headless, screenshots).
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/fault_guard.h"
#include "host/host_main.h"
#include "host/termination_signals.h"
#include "host/translation.h"
#include "win/console_output.h"
#include "win/gdi_screen.h"
#include "win/pattern_resources.h"
#include "win/saver_command.h"
#include "win/saver_settings.h"
#include "win/settings_dialog.h"
#include "win/timer_sleeper.h"
#include "win/ui_language.h"
#include "win/wic_png.h"

namespace {

using namespace zav;

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::vector<std::string> command_line_args() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(utf8(wide[i]));
  LocalFree(wide);
  return args;
}

// A program built for the windows subsystem has no console of its own: started from a command
// prompt without redirection, it writes to the prompt's console.
void attach_console() {
  if (GetStdHandle(STD_ERROR_HANDLE) != nullptr || GetStdHandle(STD_OUTPUT_HANDLE) != nullptr) {
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
}

win::GdiScreenOptions screen_options(const win::SaverCommand& command,
                                     const host::HostOptions& options) {
  win::GdiScreenOptions s;
  s.scale = options.scale;
  s.scale_given = options.scale_given;
  s.aspect = options.aspect;
  s.scaling = options.scaling;
  s.end_on_input = options.end_on_input;
  if (command.verb == win::SaverVerb::saver) {
    s.plan = win::WindowPlan::every_monitor;
    s.end_on_input = true;
    s.monitors = win::system_monitors();
  } else if (command.verb == win::SaverVerb::preview) {
    s.plan = win::WindowPlan::child;
    s.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window));
  } else if (options.window_id) {
    s.plan = win::WindowPlan::child;
    s.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(*options.window_id));
  } else if (options.root) {
    s.plan = win::WindowPlan::every_monitor;
    s.monitors = win::system_monitors();
  } else if (options.fullscreen) {
    s.plan = win::WindowPlan::full_screen;
  }
  return s;
}

constexpr const char* verbs_help = host::translatable(
    "\nAs a Windows screen saver:\n"
    "  zav.scr /s            full screen on every monitor, until a key, a click, the wheel\n"
    "                        or a move (as --end-on-input), or another program takes over\n"
    "  zav.scr /p HWND       inside the settings' preview window\n"
    "  zav.scr /c, zav.scr   the settings dialog (kept under HKEY_CURRENT_USER\\Software\\zav)\n"
    "  --window-id HWND      draw inside that window; --root: on every monitor\n");

// What zav.scr adds to the host core's run: the console's streams, the pattern files inside
// zav.scr, the waitable timer, the GDI window as the verb asks for it, and PNG files by WIC.
class WinPlatform final : public host::Platform {
 public:
  explicit WinPlatform(const win::SaverCommand& command) : command_(command) {}

  host::OutputStream& out() override { return out_; }
  host::OutputStream& err() override { return err_; }
  std::string help_addendum() const override { return host::say(translation_, verbs_help); }
  host::Translation translation() const override { return translation_; }
  host::DataSource default_data() override { return {{}, win::pattern_resources(), {}}; }
  host::Sleeper sleeper() override { return win::make_timer_sleeper(); }
  std::unique_ptr<host::Screen> make_screen(const host::HostOptions& options) override {
    return std::make_unique<win::GdiScreen>(screen_options(command_, options));
  }
  OutputFile output_file(const std::filesystem::path& path) override {
    return {win::file_target_problem(path),
            [path](std::span<const uint8_t> bytes) { return win::write_file(path, bytes); }};
  }
  std::string encode_png(std::span<const uint32_t> picture, std::vector<uint8_t>& png) override {
    return win::encode_png(picture, png);
  }

 private:
  const win::SaverCommand& command_;
  win::ConsoleOutput out_{stdout};
  win::ConsoleOutput err_{stderr};
  host::Translation translation_ = win::ui_translation();
};

int run(const win::SaverCommand& command, const std::vector<std::string>& args) {
  WinPlatform platform(command);
  return host::host_main(args, program_main, platform);
}

int zav_main() {
  const std::vector<std::string> args = command_line_args();
  const win::SaverCommand command = win::parse_saver_command(args, win::ui_translation());
  if (!command.error.empty()) {
    win::ConsoleOutput(stderr).write(command.error + "\n");
    return 2;
  }
  if (!command.note.empty()) win::ConsoleOutput(stderr).write(command.note + "\n");
  switch (command.verb) {
    case win::SaverVerb::password: return 0;  // no password of its own
    case win::SaverVerb::settings: {
      // Owned only by the window named: "/c" alone has no owner, since the window in front may
      // be any program's, which the dialog would disable while it is open.
      HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window));
      if (owner != nullptr && !IsWindow(owner)) {
        win::ConsoleOutput(stderr).write(
            "zav: " +
            host::say(win::ui_translation(),
                      "/c: window %s does not exist: the settings without an owner",
                      {std::to_string(command.window)}) +
            "\n");
        owner = nullptr;
      }
      return win::show_settings_dialog(owner);
    }
    case win::SaverVerb::saver:
    case win::SaverVerb::preview:
      return run(command, win::settings_arguments(win::load_settings()));
    case win::SaverVerb::run: break;
  }
  return run(command, command.args);
}

}  // namespace

int main() {
  // First of all: a console break from now on ends the run in order.
  host::install_termination_signals();
  attach_console();
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // the PNG encoder
  const int status = host::run_guarded(zav_main);
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
