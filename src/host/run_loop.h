// One run of the program on the machine, as a host drives it. The program runs on this thread
// inside its entry point; the host acts only inside the machine's hooks (program_driver.h):
//   a frame goes on show            -> counted; the first opens the screen (so a run that ends
//                                      before it, printing its usage or failing to load its
//                                      data, maps no window);
//   retrace the program waits for   -> the picture is handed to the screen when it changed (the
//                                      page on show, its contents, the palette or the display
//                                      switch), the screen's events delivered, the end looked at;
//   page switch                     -> where no retrace waits come (benchmark mode) the picture
//                                      is handed over at the display's own rate from here.
// The parts: the presenter (presenter.h), when to present (present_pacing.h), when to end
// (run_end.h), the screenshot (run_screenshot.h), the program's output (program_output.h).
// To end a run (--frames, --seconds, a termination signal, the window closed, no window to be
// had) the host takes the screenshot and then holds ESC, so that the program leaves its frame
// loop and shuts the machine down in order before it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/presenter.h"
#include "host/program_driver.h"
#include "host/run_screenshot.h"
#include "host/screen.h"
#include "host/translation.h"

namespace zav::machine {
class Machine;
}

namespace zav::host {

struct RunSettings {
  std::optional<uint64_t> frames;
  std::optional<double> seconds;            // of wall-clock time (the machine clock's steady_ns)
  ScreenshotSink screenshot;                // empty = none
  std::vector<std::string> program_args;    // after the program's path
  // The program's standard output; standard output of this process when empty.
  std::function<void(std::string_view)> output;
  // Whether a termination signal has come; termination_requested() when empty.
  std::function<bool()> stop_requested;
  PresentMode present_mode = PresentMode::own_thread;
  // Draw the measured frames per second on the pictures handed to the screen (not on the
  // screenshot).
  bool fps_overlay = false;
  // The host's messages in the user's language (English when empty).
  Translation translate;
};

struct RunReport {
  int status = 0;           // the program's exit status
  uint64_t frames = 0;      // frames gone on show
  uint64_t presented = 0;   // of them, those that reached the screen
  double seconds = 0;       // wall-clock time of the run
  bool host_failed = false; // no window could be opened, or the screenshot could not be written
  bool display_lost = false; // the display's server went away during the run
  // The screen hung and was left behind (see Presenter::screen_abandoned): the process must end
  // without destroying it.
  bool screen_abandoned = false;
  std::vector<std::string> errors;  // lines for standard error
};

// Runs the program (screen may be null: headless) and reports how it went.
RunReport run_program(machine::Machine& machine, const ProgramEntry& program,
                      const RunSettings& settings, Screen* screen);

// "N frames in S s, F frames/s, P presented".
std::string stats_line(const RunReport& report);

// The process's exit status: the program's, or 1 where the host failed a run the program
// finished well.
int exit_status(const RunReport& report);

}  // namespace zav::host
