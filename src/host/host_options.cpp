#include "host/host_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zav::host {

namespace {

constexpr uint32_t max_ems_kb = 32768;  // LIM 4.0: at most 32 MB of expanded memory
constexpr uint32_t min_dos_kb = 16;
constexpr uint32_t max_dos_kb = 576;
constexpr int max_scale = 16;

template <typename T>
bool parse_integer(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  return ec == std::errc{} && ptr == end;
}

bool parse_seconds(std::string_view text, double& seconds) {
  if (text.empty() || text.size() > 32) return false;
  // Digits with at most one decimal point: no signs, exponents, "inf" or "nan".
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // strtod rather than from_chars, which not every C++ library has for floating point yet. The
  // host never changes the C locale, whose decimal point is '.'.
  const std::string digits(text);
  char* end = nullptr;
  seconds = std::strtod(digits.c_str(), &end);
  return end == digits.c_str() + digits.size() && std::isfinite(seconds);
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

struct OptionInfo {
  std::string_view name;
  bool takes_value;
};

constexpr OptionInfo option_table[] = {
    {"--headless", false},  {"--frames", true},   {"--seconds", true},  {"--screenshot", true},
    {"--time", true},       {"--fast", false},    {"--data", true},     {"--scale", true},
    {"--fullscreen", false}, {"--aspect", true},  {"--window-id", true}, {"--root", false},
    {"--no-ems", false},    {"--ems-kb", true},   {"--dos-kb", true},   {"--stats", false},
    {"--help", false},      {"--version", false}, {"--window", false},  {"--fps", false},
    {"--renderer", true},
};

// The single-dash forms of XScreenSaver and older daemons, and the host option each stands for.
struct DaemonAlias {
  std::string_view single_dash;
  std::string_view option;
};
constexpr DaemonAlias daemon_aliases[] = {
    {"-root", "--root"}, {"-window-id", "--window-id"}, {"-window", "--window"}, {"-fps", "--fps"},
};

std::string_view host_form(std::string_view arg) {
  for (const DaemonAlias& alias : daemon_aliases) {
    if (arg == alias.single_dash) return alias.option;
  }
  return arg;
}

const OptionInfo* find_option_info(std::string_view name) {
  for (const OptionInfo& info : option_table) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

std::string bad_value(std::string_view name, std::string_view value, std::string_view expected) {
  return "zav: bad value '" + std::string(value) + "' for " + std::string(name) + " (" +
         std::string(expected) + ")";
}

// Applies one option; returns an error line or nothing.
std::string apply_option(HostOptions& o, std::string_view name, std::string_view value) {
  if (name == "--headless") {
    o.headless = true;
  } else if (name == "--frames") {
    uint64_t n = 0;
    if (!parse_integer(value, n) || n == 0) return bad_value(name, value, "a whole number, 1 or more");
    o.frames = n;
  } else if (name == "--seconds") {
    double s = 0;
    if (!parse_seconds(value, s) || s <= 0 || s > 1e9) {
      return bad_value(name, value, "a number of seconds above 0");
    }
    o.seconds = s;
  } else if (name == "--screenshot") {
    if (value.empty()) return bad_value(name, value, "a file name");
    o.screenshot = std::filesystem::path(std::string(value));
  } else if (name == "--time") {
    auto t = parse_calendar_time(value);
    if (!t) return bad_value(name, value, "\"YYYY-MM-DD HH:MM:SS\", years 1980-2099");
    o.time = *t;
  } else if (name == "--fast") {
    o.fast = true;
  } else if (name == "--data") {
    if (value.empty()) return bad_value(name, value, "a directory");
    std::error_code ec;
    std::filesystem::path dir{std::string(value)};
    const std::filesystem::file_status status = std::filesystem::status(dir, ec);
    if (status.type() == std::filesystem::file_type::not_found)
      return "zav: --data: no such directory: " + dir.string();
    if (status.type() != std::filesystem::file_type::directory)
      return "zav: --data: " + dir.string() + (ec ? ": " + ec.message() : std::string(" is not a directory"));
    o.data = dir;
  } else if (name == "--scale") {
    int n = 0;
    if (!parse_integer(value, n) || n < 1 || n > max_scale) return bad_value(name, value, "1 to 16");
    o.scale = n;
    o.scale_given = true;
  } else if (name == "--fullscreen") {
    o.fullscreen = true;
  } else if (name == "--aspect") {
    if (value == "4:3") {
      o.aspect = Aspect::crt;
    } else if (value == "1:1" || value == "square") {
      o.aspect = Aspect::square;
    } else {
      return bad_value(name, value, "4:3 or 1:1");
    }
  } else if (name == "--renderer") {
    if (value == "auto") {
      o.renderer = Renderer::automatic;
    } else if (value == "gpu") {
      o.renderer = Renderer::gpu;
    } else if (value == "surface") {
      o.renderer = Renderer::surface;
    } else {
      return bad_value(name, value, "auto, gpu or surface");
    }
  } else if (name == "--window-id") {
    o.window_id = parse_window_id(value);
    if (!o.window_id) return bad_value(name, value, "an X11 window id, hex 0x... or decimal");
  } else if (name == "--root") {
    o.root = true;
  } else if (name == "--no-ems") {
    o.ems_pages = 0;
  } else if (name == "--ems-kb") {
    uint32_t kb = 0;
    if (!parse_integer(value, kb) || kb > max_ems_kb || kb % 16 != 0) {
      return bad_value(name, value, "0 to 32768, a multiple of 16");
    }
    o.ems_pages = static_cast<uint16_t>(kb / 16);
  } else if (name == "--dos-kb") {
    uint32_t kb = 0;
    if (!parse_integer(value, kb) || kb < min_dos_kb || kb > max_dos_kb) {
      return bad_value(name, value, "16 to 576");
    }
    o.dos_kb = kb;
  } else if (name == "--stats") {
    o.stats = true;
  } else if (name == "--fps") {
    o.fps = true;
  } else if (name == "--window") {
    // A window of its own: what zav does anyway unless a window is named.
  } else if (name == "--help") {
    o.help = true;
  } else if (name == "--version") {
    o.version = true;
  }
  return {};
}

}  // namespace

std::optional<machine::CalendarTime> parse_calendar_time(std::string_view text) {
  // Exactly YYYY-MM-DD HH:MM:SS.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && i != 10 && i != 13 && i != 16 && (text[i] < '0' || text[i] > '9')) {
      return std::nullopt;  // digits only: no signs, no spaces inside a field
    }
  }
  machine::CalendarTime t;
  if (!parse_integer(text.substr(0, 4), t.year) || !parse_integer(text.substr(5, 2), t.month) ||
      !parse_integer(text.substr(8, 2), t.day) || !parse_integer(text.substr(11, 2), t.hour) ||
      !parse_integer(text.substr(14, 2), t.minute) || !parse_integer(text.substr(17, 2), t.second)) {
    return std::nullopt;
  }
  if (t.year < 1980 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > days_in_month(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

std::optional<uint64_t> parse_window_id(std::string_view text) {
  uint64_t id = 0;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const bool read = hex ? parse_integer(text.substr(2), id, 16) : parse_integer(text, id);
  if (!read || id == 0 || id > 0xFFFFFFFFu) return std::nullopt;
  return id;
}

ParseResult parse_host_options(const std::vector<std::string>& args) {
  ParseResult result;
  HostOptions& o = result.options;
  bool host_options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = host_options_ended ? std::string_view(args[i]) : host_form(args[i]);
    if (host_options_ended || arg.size() < 2 || arg.substr(0, 2) != "--") {
      o.program_args.emplace_back(arg);
      continue;
    }
    if (arg == "--") {  // everything after it goes to the program
      host_options_ended = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const OptionInfo* info = find_option_info(name);
    if (info == nullptr) {
      result.error = "zav: unknown option '" + std::string(name) + "' (see zav --help)";
      return result;
    }
    std::string_view value;
    if (info->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        result.error = "zav: " + std::string(name) + " needs a value (see zav --help)";
        return result;
      }
    } else if (inline_value) {
      result.error = "zav: " + std::string(name) + " takes no value";
      return result;
    }
    result.error = apply_option(o, name, value);
    if (!result.error.empty()) return result;
  }
  if (o.headless && (o.window_id || o.root || o.fullscreen)) {
    result.error = "zav: --headless cannot be combined with --window-id, --root or --fullscreen";
  }
  return result;
}

std::string help_text() {
  return "Usage: zav [host options] [program options]\n"
         "\n"
         "Screen Saver Tesh Ver1.0 on a model of the NEC PC-9801. Hold ESC to end it.\n"
         "\n"
         "Program options (handed to the program):\n"
         "  /B                    BenchMark mode\n"
         "  /S                    Speed UP\n"
         "\n"
         "Host options:\n"
         "  --headless            run without a window\n"
         "  --frames N            end the run after N frames have gone on show\n"
         "  --seconds S           end the run after S wall-clock seconds\n"
         "  --screenshot FILE     write the picture on show as a 640x400 PNG when the run ends\n"
         "  --time \"YYYY-MM-DD HH:MM:SS\"\n"
         "                        start the machine's calendar at that local time\n"
         "  --fast                virtual clock: retrace waits take no time; with --time, runs\n"
         "                        repeat exactly\n"
         "  --data DIR            the directory mounted as drive A: (default: the first of\n"
         "                        these that holds zav16.bft: the executable's own directory,\n"
         "                        $XDG_DATA_HOME/zav (~/.local/share/zav), each of\n"
         "                        $XDG_DATA_DIRS with /zav after it, the installed data)\n"
         "  --scale N             window size, N times 640x400 (default 2)\n"
         "  --fullscreen          full screen at the desktop's size, letterboxed\n"
         "  --aspect 4:3          the CRT's pixel shape: 640x400 shown as 640x480 (1:1 = square)\n"
         "  --renderer R          auto (default): the GPU where there is one, else the window\n"
         "                        surface; gpu or surface to choose one\n"
         "  --window-id ID        draw into an existing X11 window, ID hex (0x...) or decimal\n"
         "  --root                draw into $XSCREENSAVER_WINDOW, or the root window if unset\n"
         "  --no-ems              no expanded memory manager\n"
         "  --ems-kb N            expanded memory in KB (default 4096)\n"
         "  --dos-kb N            conventional memory free for the program in KB (default 576)\n"
         "  --stats               end standard error with: N frames in S s, F frames/s,\n"
         "                        P presented (the pictures handed to the display)\n"
         "  --fps                 show the frames per second of the last second at the bottom\n"
         "                        left of the window (not in screenshots)\n"
         "  --window              a window of its own (the default)\n"
         "  -root, -window-id ID, -window, -fps\n"
         "                        the same, as screen-saver daemons pass them\n"
         "  --help, --version\n"
         "\n"
         "SIGINT, SIGTERM, SIGHUP and closing the window end the run as ESC does.\n";
}

std::string version_text() { return "zav " ZAV_VERSION "\n"; }

}  // namespace zav::host
