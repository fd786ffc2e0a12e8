// A tiny program for the host's tests, in place of the saver: it switches the graphics display
// on through the BIOS, and in every frame draws into the page not on show a white line at the
// frame's number (frame 1 on line 1 ...), waits for the retrace (unless told not to), shows
// the page, and polls the ESC bit of the key-state table. When ESC is held it switches the
// display off and returns 0.
#pragma once

#include <cstdint>
#include <functional>

namespace zav::machine {
class Machine;
}

namespace zav::host::testing {

struct StandInProgram {
  bool wait_for_retrace = true;
  bool graphics = true;           // false: returns at once without touching the display
  int stop_after_frames = 100000; // returns by itself after this many frames
  std::function<void(int frame)> after_frame;  // called once the frame is on show

  // Filled in by the run.
  int frames_shown = 0;
  bool shut_down = false;  // went through its shut-down (display off) and returned

  int run(machine::Machine& machine);
  // As a ProgramEntry; the object must outlive the run.
  std::function<int(machine::Machine&, int, const char* const*)> entry() {
    return [this](machine::Machine& m, int, const char* const*) { return run(m); };
  }
};

constexpr uint32_t stand_in_white = 0xFFFFFF;

}  // namespace zav::host::testing
