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
#include "host/host_options.h"
#include "host/machine_setup.h"
#include "host/run_loop.h"
#include "host/run_settings.h"
#include "host/termination_signals.h"
#include "machine/machine.h"
#include "win/gdi_screen.h"
#include "win/pattern_resources.h"
#include "win/saver_command.h"
#include "win/saver_settings.h"
#include "win/settings_dialog.h"
#include "win/timer_sleeper.h"
#include "win/wic_png.h"

namespace {

using namespace zav;

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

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
  if (command.verb == win::SaverVerb::saver) {
    s.plan = win::WindowPlan::every_monitor;
    s.end_on_input = true;
  } else if (command.verb == win::SaverVerb::preview) {
    s.plan = win::WindowPlan::child;
    s.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window));
  } else if (options.window_id) {
    s.plan = win::WindowPlan::child;
    s.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(*options.window_id));
  } else if (options.root) {
    s.plan = win::WindowPlan::every_monitor;
  } else if (options.fullscreen) {
    s.plan = win::WindowPlan::full_screen;
  }
  return s;
}

constexpr const char* verbs_help =
    "\nAs a Windows screen saver:\n"
    "  zav.scr /s            full screen on every monitor, until a key, a click or a move\n"
    "  zav.scr /p HWND       inside the settings' preview window\n"
    "  zav.scr /c, zav.scr   the settings dialog (kept under HKEY_CURRENT_USER\\Software\\zav)\n"
    "  --window-id HWND      draw inside that window; --root: on every monitor\n";

int run(const win::SaverCommand& command, const std::vector<std::string>& args) {
  const host::ParseResult parsed = host::parse_host_options(args);
  if (!parsed.ok()) {
    print(stderr, parsed.error + "\n");
    return 2;
  }
  const host::HostOptions& options = parsed.options;
  if (options.help) {
    print(stdout, host::help_text() + verbs_help);
    return 0;
  }
  if (options.version) {
    print(stdout, host::version_text());
    return 0;
  }
  for (const std::string& note : parsed.notes) print(stderr, note + "\n");

  // A screenshot that could never be written is refused before the run, not after it.
  if (!options.screenshot.empty()) {
    if (const std::string problem = win::screenshot_target_problem(options.screenshot);
        !problem.empty()) {
      print(stderr, "zav: cannot write the screenshot " + options.screenshot.string() + ": " +
                        problem + "\n");
      return 1;
    }
  }

  machine::MachineOptions machine_options = host::machine_options(options, options.data);
  if (options.data.empty()) machine_options.drive_a_files = win::pattern_resources();
  if (!options.fast) machine_options.clock.sleep_until = win::make_timer_sleeper();
  machine::Machine machine(machine_options);
  std::unique_ptr<win::GdiScreen> screen;
  if (!options.headless) screen = std::make_unique<win::GdiScreen>(screen_options(command, options));

  host::RunSettings settings = host::run_settings(options);
  if (!options.screenshot.empty()) settings.screenshot = win::png_screenshot(options.screenshot);
  const host::RunReport report = host::run_program(machine, program_main, settings, screen.get());

  for (const std::string& line : host::closing_lines(options, report, machine.unmodelled())) {
    print(stderr, line + "\n");
  }
  return host::exit_status(report);
}

int zav_main() {
  const std::vector<std::string> args = command_line_args();
  const win::SaverCommand command = win::parse_saver_command(args);
  if (!command.error.empty()) {
    print(stderr, command.error + "\n");
    return 2;
  }
  switch (command.verb) {
    case win::SaverVerb::password: return 0;  // no password of its own
    case win::SaverVerb::settings: {
      HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window));
      // "/c" alone comes from the settings of the display: the dialog goes in front of them.
      if (owner == nullptr && !args.empty()) owner = GetForegroundWindow();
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
  SetProcessDPIAware();  // the monitors' real pixels
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // the PNG encoder
  const int status = host::run_guarded(zav_main);
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
