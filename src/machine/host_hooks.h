// The host's view of what happens on the display and at the program's end.
#pragma once

#include <functional>
#include <string_view>

namespace zav::machine {

struct HostHooks {
  std::function<void()> retrace;                 // a status read saw a vertical retrace begin
  std::function<void(int page)> display_page;    // port A4h was written (page now on show)
  std::function<void(bool on)> graphics_display; // the graphics display was switched on or off
  std::function<void(std::string_view)> output;  // the program wrote to standard output/error
};

// Thrown out of interrupt() when MS-DOS ends the program on its own (a break with DOS's own
// break handler still in place). The host catches it; the program never does.
struct ProgramTerminated {
  int status;
};

}  // namespace zav::machine
