// One run of the program on the machine, as the host drives it. The program runs on this
// thread inside its entry point; the host acts only inside the machine's hooks:
//   graphics display first switched on  -> the screen is opened (so a run that only prints its
//                                          usage text needs no display at all);
//   retrace the program waits for       -> the picture is handed to the screen when it changed
//                                          (the page on show, its contents, the palette or the
//                                          display switch), the screen's events delivered, the
//                                          end conditions looked at;
//   page switch                         -> a frame has gone on show: counted; where no retrace
//                                          waits come (benchmark mode) the picture is handed
//                                          over at the display's own rate from here.
// The screen runs on a thread of its own (see presenter.h): a slow present never delays the
// machine, which keeps its 56.42 frames a second at any window size.
// To end a run (--frames, --seconds, a termination signal, the window closed, no window to be
// had) the host takes the screenshot and then holds ESC, so that the program leaves its frame
// loop and shuts the machine down in order before it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zav::machine {
class Machine;
}

namespace zav::host {

// What the screen's events do to the run.
class InputSink {
 public:
  virtual void key_down(uint8_t code) = 0;  // PC-98 key code
  virtual void key_up(uint8_t code) = 0;
  virtual void type_key(uint16_t key) = 0;  // scan code << 8 | character
  virtual void press_break() = 0;           // STOP or CTRL+C
  virtual void close_requested() = 0;       // window closed, or the window went away

 protected:
  ~InputSink() = default;
};

// Where the picture goes: the SDL window, or a test's stand-in.
class Screen {
 public:
  virtual ~Screen() = default;
  // Gets ready to open where that takes a while (the connection to a display), at the start of
  // a run, on the screen's thread; what fails here is left for open() to report.
  virtual void prepare() {}
  // Opens the window; false, with the reason in error, when none can be had.
  virtual bool open(std::string& error) = 0;
  // Shows the 640 x 400 picture (0x00RRGGBB).
  virtual void present(std::span<const uint32_t> picture) = 0;
  // Handles the window's pending events.
  virtual void pump_events(InputSink& input) = 0;
  // The run ends on a termination signal: touch the window no more (a screen-saver daemon may
  // already have destroyed it).
  virtual void stop_drawing() = 0;
  // The run is over: give up the window and what draws into it. Called on the thread that
  // opened the screen, after its last present.
  virtual void close() {}
  // Why the screen was lost during the run (the display's server went away), for standard
  // error; empty when it was not. Asked after close(); a lost screen ends the run with status 1.
  virtual std::string lost_reason() const { return {}; }
};

// Where the screen's calls are made: on a present thread of its own, or inline on the machine's
// thread (hosts without threads).
enum class PresentMode : uint8_t { own_thread, inline_calls };

using ProgramEntry = std::function<int(machine::Machine&, int, const char* const*)>;

// The program's path as MS-DOS hands it over; its directory is drive A:'s root.
inline constexpr const char* program_path = "A:\\ZAV.EXE";

// Keeps the picture on show (640 x 400, 0x00RRGGBB) as the run's screenshot: a PNG file for
// the command line, the page's picture on the web. False, with the reason in error, when it
// cannot; the reason names where the picture was to go.
using ScreenshotSink = std::function<bool(std::span<const uint32_t> picture, std::string& error)>;

struct RunSettings {
  std::optional<uint64_t> frames;
  std::optional<double> seconds;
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
};

struct RunReport {
  int status = 0;           // the program's exit status
  uint64_t frames = 0;      // frames gone on show
  uint64_t presented = 0;   // pictures handed to the display
  double seconds = 0;       // wall-clock time of the run
  bool host_failed = false; // no window could be opened, or the screenshot could not be written
  bool display_lost = false; // the display's server went away during the run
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
