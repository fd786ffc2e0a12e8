// The host's command line: options that begin with "--" belong to the host, and so do the
// single-dash forms that screen-saver daemons pass to their hacks (-root, -window-id ID,
// -window, -fps); everything else is handed to the program after "A:\ZAV.EXE" (it reads
// "/B", "/S" and friends itself, and answers what it does not know with its usage text).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/clock.h"

namespace zav::host {

enum class Aspect : uint8_t { square, crt };  // crt: the 400-line picture shown as 640 x 480
// How the picture reaches the window: the GPU scales it (a streaming texture), or the host
// scales it into the window's surface; automatic takes the GPU unless it is a software one.
enum class Renderer : uint8_t { automatic, gpu, surface };

struct HostOptions {
  bool headless = false;
  std::optional<uint64_t> frames;   // end after this many frames have gone on show
  std::optional<double> seconds;    // end after this many wall-clock seconds
  std::filesystem::path screenshot; // empty = none
  std::optional<machine::CalendarTime> time;  // machine calendar at start; none = now
  bool fast = false;                // virtual clock
  std::filesystem::path data;       // empty = the default data directory
  int scale = 2;
  bool scale_given = false;         // --scale was on the command line
  bool fullscreen = false;
  Aspect aspect = Aspect::square;
  Renderer renderer = Renderer::automatic;
  std::optional<uint64_t> window_id;  // an existing X11 window to draw into
  bool root = false;                  // draw into XSCREENSAVER_WINDOW or the root window
  uint16_t ems_pages = 256;           // 16 KB pages; 0 = no expanded memory manager
  uint32_t dos_kb = 576;
  bool stats = false;
  bool fps = false;                   // the frames-per-second overlay
  bool help = false;
  bool version = false;
  std::vector<std::string> program_args;  // in order, without the program's own path
};

struct ParseResult {
  HostOptions options;
  std::string error;  // empty on success; otherwise one line for standard error
  bool ok() const { return error.empty(); }
};

// args excludes the executable's own name (argv[1] ...).
ParseResult parse_host_options(const std::vector<std::string>& args);

// "YYYY-MM-DD HH:MM:SS", a real date of 1980-2099 (the years MS-DOS can tell).
std::optional<machine::CalendarTime> parse_calendar_time(std::string_view text);

// An X11 window id, 0x-prefixed hexadecimal or decimal, as --window-id and
// XSCREENSAVER_WINDOW write it; none for 0, junk or more than 32 bits.
std::optional<uint64_t> parse_window_id(std::string_view text);

// The text of --help and --version.
std::string help_text();
std::string version_text();

}  // namespace zav::host
