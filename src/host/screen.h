// What a host draws the picture on and takes the user's input from: the SDL window, the web
// page's canvas, a Windows window, or a test's stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "machine/chips/scan_out.h"

namespace zav::host {

// The machine's picture: 640 x 400 pixels of 0x00RRGGBB.
inline constexpr int picture_width = machine::scan_out_width;
inline constexpr int picture_height = machine::scan_out_height;
inline constexpr std::size_t picture_pixels = std::size_t{picture_width} * picture_height;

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

// Where the picture goes.
class Screen {
 public:
  virtual ~Screen() = default;
  // Gets ready to open where that takes a while (the connection to a display), at the start of
  // a run, on the screen's thread; what fails here is left for open() to report.
  virtual void prepare() {}
  // Opens the window; false, with the reason in error, when none can be had.
  virtual bool open(std::string& error) = 0;
  // Shows the picture (picture_pixels of them).
  virtual void present(std::span<const uint32_t> picture) = 0;
  // Shows the picture as present() does, given the scan-out's version of each of its lines
  // (picture_height of them: the scan-out's update that last changed the line, 0 where not
  // known, as for a line drawn over): a line of the same version, not 0, as the one shown
  // before is the same line, so a screen that keeps what it shows may redraw only the others.
  virtual void present_lines(std::span<const uint32_t> picture,
                             std::span<const uint64_t> /*versions*/) {
    present(picture);
  }
  // Whether the picture of the last present reached the display: false where it was dropped
  // (the compositor still held every buffer) or had nowhere to go. Only those count as
  // presented.
  virtual bool last_present_shown() const { return true; }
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
  // What the window is asked of, for a line that says it does not answer ("the X server of
  // display :1"); asked on the machine's thread while the screen's may hang in it.
  virtual std::string display_name() const { return "the display"; }
};

}  // namespace zav::host
