// The host's command line: options that begin with "--" belong to the host, and so do the
// single-dash forms that screen-saver daemons pass to their hacks (-root, -window-id ID,
// -window, -fps); everything else is handed to the program after "A:\ZAV.EXE" (it reads
// "/B", "/S" and friends itself, and answers what it does not know with its usage text).
//
// Every host option is one row of host_option_table(): its names, its value, how the value is
// read, and the help that --help and the manual page zav(6) both print.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/translation.h"
#include "machine/clock.h"
#include "machine/machine_options.h"

namespace zav::host {

enum class Aspect : uint8_t { square, crt };  // crt: the 400-line picture shown as 640 x 480
// How the picture is scaled to the window: sharp (area-weighted: every picture pixel the same
// size, a blend where a pixel's edge falls inside a screen pixel), integer (whole multiples
// only, bars around), nearest (each screen pixel the picture pixel at its centre).
enum class Scaling : uint8_t { sharp, integer, nearest };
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
  Scaling scaling = Scaling::sharp;
  Renderer renderer = Renderer::automatic;
  std::optional<uint64_t> window_id;  // an existing X11 window to draw into
  bool root = false;                  // draw into XSCREENSAVER_WINDOW or the root window
  bool end_on_input = false;          // a key, a button, the wheel or a move of the pointer ends the run
  // The machine's memory, as a machine has it unless told otherwise.
  uint16_t ems_pages = machine::MachineOptions{}.ems_pages;  // 0 = no expanded memory manager
  uint32_t dos_kb = machine::MachineOptions{}.dos_kb;
  bool stats = false;
  bool fps = false;                   // the frames-per-second overlay
  bool help = false;
  bool version = false;
  std::vector<std::string> program_args;  // in order, without the program's own path
};

// One host option as the command line, --help and zav(6) know it.
struct HostOption {
  std::string_view name;         // "--scale"
  std::string_view daemon_form;  // the single-dash form that daemons pass ("-root"), or empty
  std::string_view value;        // the value's name in the help ("N"); empty: it takes none
  // Reads the value into the options; what was wrong with it ("1 to 16"), or empty.
  std::string (*read)(HostOptions& options, std::string_view value, const Translation& translate);
  const char* help;              // plain sentences, a format (translation.h)
  std::vector<std::string> help_values = {};  // what goes in its places
};

// Every host option, in the order that --help and zav(6) list them.
std::span<const HostOption> host_option_table();

struct ParseResult {
  HostOptions options;
  std::string error;               // empty on success; otherwise one line for standard error
  std::vector<std::string> notes;  // lines for standard error: options that do nothing here
  bool ok() const { return error.empty(); }
};

// args excludes the executable's own name (argv[1] ...).
ParseResult parse_host_options(const std::vector<std::string>& args,
                               const Translation& translate = {});

// "YYYY-MM-DD HH:MM:SS", or with a T in place of the space as a web form writes it, the seconds
// may be left out (00); a real date of 1980-2099 (the years MS-DOS can tell).
std::optional<machine::CalendarTime> parse_calendar_time(std::string_view text);

// An X11 window id, 0x-prefixed hexadecimal or decimal, as --window-id and
// XSCREENSAVER_WINDOW write it; none for 0, junk or more than 32 bits.
std::optional<uint64_t> parse_window_id(std::string_view text);

// The text of --help and --version.
std::string help_text(const Translation& translate = {});
std::string version_text();
// An option's help, its values in their places.
std::string option_help(const HostOption& option, const Translation& translate = {});
// The host options as the OPTIONS section of zav(6) lists them, in roff.
std::string man_options_section(const Translation& translate = {});

// The line for standard error after the program has answered with its usage text an option
// that asked it for help (-h, -help, /?): the host's options are elsewhere.
std::optional<std::string> usage_note(const HostOptions& options, int status,
                                      const Translation& translate = {});

}  // namespace zav::host
