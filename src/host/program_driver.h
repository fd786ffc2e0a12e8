// The program run on the machine the way every host and the harness start and end it: its
// command line after the program's path, the machine's hooks, the frames that go on show
// counted by one rule, and the end asked for as a user asks it: ESC held until the program
// has shut the machine down and returned.
//
// A frame has gone on show when port A4h puts the other page on show while the graphics
// display is on: the start-up's writes of page 0 over page 0, and whatever happens while the
// display is off, are no frames.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "host/pc98_keys.h"
#include "machine/machine.h"

namespace zav::host {

// The program's path as MS-DOS hands it over; its directory is drive A:'s root.
inline constexpr const char* program_path = "A:\\ZAV.EXE";
// ESC's PC-98 key code: the key that ends the saver.
inline constexpr uint8_t esc_key = key_code(Pc98Key::esc);

using ProgramEntry = std::function<int(machine::Machine&, int, const char* const*)>;

// What happens on the machine while the program runs, as the driver hands it on.
class ProgramEvents {
 public:
  virtual void display_switched(bool /*on*/) {}
  // A status read saw a vertical retrace begin (the program waits for one).
  virtual void retrace() {}
  // Port A4h was written; new_frame when that put a frame on show.
  virtual void page_written(bool /*new_frame*/) {}
  // The program wrote to standard output or error.
  virtual void output(std::string_view /*text*/) {}
  virtual void file_call(const machine::DosFileEvent& /*event*/) {}

 protected:
  ~ProgramEvents() = default;
};

// Whether a write of port A4h put a frame on show.
class FrameRule {
 public:
  explicit FrameRule(int page_on_show) : page_(page_on_show) {}
  bool page_written(int page, bool display_on) {
    const bool frame = page != page_ && display_on;
    page_ = page;
    return frame;
  }

 private:
  int page_;
};

class ProgramDriver {
 public:
  ProgramDriver(machine::Machine& machine, ProgramEvents& events);
  ~ProgramDriver();  // the hooks are given back
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  // Runs the program to its end, `arguments` after `path`, and returns its exit status (also
  // when MS-DOS ended it). Any other exception passes on.
  int run(const ProgramEntry& program, std::span<const std::string> arguments,
          const char* path = program_path);

  // Asks the program to end: ESC is held from now on.
  void end();
  bool ending() const { return ending_; }
  // Frames gone on show so far.
  uint64_t frames() const { return frames_; }

  // The user's ESC: a release while the end is held is kept from the machine.
  void key_up(uint8_t code);

 private:
  machine::Machine& machine_;
  ProgramEvents& events_;
  FrameRule rule_;
  uint64_t frames_ = 0;
  bool ending_ = false;
};

}  // namespace zav::host
