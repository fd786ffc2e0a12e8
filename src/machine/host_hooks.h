// The host's view of what happens on the display, to the program's files, and at the
// program's end.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zav::machine {

// One of MS-DOS's file services on drive A: as the program called it: for a host that tells
// the user what became of the program's files. The program sees nothing of it.
struct DosFileEvent {
  enum class Kind : uint8_t { open, read, close };
  Kind kind;
  std::string_view path;      // open: the path as the program gave it
  uint16_t handle = 0;        // open: the new handle (when ok); read, close: the handle
  bool ok = true;
  uint16_t error = 0;         // the DOS error code when !ok
  uint32_t requested = 0;     // read: bytes asked for
  uint32_t transferred = 0;   // read: bytes read
  uint64_t size = 0;          // open: the file's size (when ok)
};

struct HostHooks {
  std::function<void()> retrace;                 // a status read saw a vertical retrace begin
  std::function<void(int page)> display_page;    // port A4h was written (page now on show)
  std::function<void(bool on)> graphics_display; // the graphics display was switched on or off
  std::function<void(std::string_view)> output;  // the program wrote to standard output/error
  std::function<void(const DosFileEvent&)> dos_file;  // a file on drive A: opened, read, closed
};

// Thrown out of interrupt() when MS-DOS ends the program on its own (a break with DOS's own
// break handler still in place). The host catches it; the program never does.
struct ProgramTerminated {
  int status;
};

}  // namespace zav::machine
