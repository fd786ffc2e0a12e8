/*
 * Turns the command line into HostOptions, and writes the help and the manual's option section
 * from the same table. A row holds an option's names, the placeholder of its value, its reader and
 * its help. parse_host_options() finds the row, fetches a value if the placeholder is not empty,
 * and calls the reader, which stores the setting and returns an empty string, or returns what a
 * good value would be. The first error ends the parse; combinations are checked once all arguments
 * are read. Single-dash or bare words without a row, and everything after "--", go to the program.
 */
#include "host/host_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <system_error>
#include <type_traits>

#include "app/program.h"
#include "host/input_rules.h"
#include "host/message_prefix.h"
#include "host/text_wrap.h"

namespace zav::host {

namespace {

constexpr uint32_t min_dos_kb = 16;
constexpr int max_scale = 16;
// The years that MS-DOS's calendar can tell.
constexpr int first_year = 1980;
constexpr int last_year = 2099;

// The parameter is unsigned, so the ints passed in must not be negative: -1 would print as
// 18446744073709551615.
std::string text(uint64_t n) { return std::to_string(n); }

// True only when the whole text is one number that fits T: "12x" stops short of the end, and 70000
// does not fit 16 bits. from_chars takes no leading space or plus, and a minus only for a signed
// T. After "12x" value already holds 12, so callers must not use it when the result is false.
template <typename T>
bool parse_integer(std::string_view digits, T& value, int base = 10) {
  if (digits.empty()) return false;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
  return ec == std::errc{} && ptr == end;
}

// Zero passes here; read_seconds() refuses it.
bool parse_seconds(std::string_view digits, double& seconds) {
  if (digits.empty() || digits.size() > 32) return false;
  // Digits with at most one decimal point: no signs, exponents, "inf" or "nan".
  bool point = false;
  for (char c : digits) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // strtod rather than from_chars, which not every C++ library has for floating point yet. The
  // hosts keep numbers in the C locale (LC_NUMERIC), whose decimal point is '.'.
  const std::string copy(digits);
  char* end = nullptr;
  seconds = std::strtod(copy.c_str(), &end);
  // A lone "." gets through the loop, but strtod reads nothing from it and leaves end at the
  // start, so it fails here. "5." and ".5" are both taken.
  return end == copy.c_str() + copy.size() && std::isfinite(seconds);
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the array; parse_calendar_time() tests it before calling.
int days_in_month(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// ---- the readers of the table's rows: each returns what a good value is, when this one is not

template <bool HostOptions::*flag>
std::string set_flag(HostOptions& o, std::string_view, const Translation&) {
  // The member is a template argument, so each flag gets a reader of its own with the signature
  // that the table needs. The value is ignored: these rows have no placeholder, and the parser
  // refuses "--fast=1" before it comes here.
  o.*flag = true;
  return {};
}

// For --window, whose whole effect is to stand in the list of given options, where
// check_combinations() finds it beside --headless, --window-id or --root.
std::string nothing_to_set(HostOptions&, std::string_view, const Translation&) { return {}; }

std::string read_frames(HostOptions& o, std::string_view value, const Translation& tr) {
  uint64_t n = 0;
  // from_chars refuses "-1" for an unsigned type, so only 0 needs a test of its own.
  if (!parse_integer(value, n) || n == 0) return say(tr, "a whole number, 1 or more");
  o.frames = n;
  return {};
}

std::string read_seconds(HostOptions& o, std::string_view value, const Translation& tr) {
  double s = 0;
  if (!parse_seconds(value, s) || s <= 0 || s > 1e9) return say(tr, "a number of seconds above 0");
  o.seconds = s;
  return {};
}

std::string read_screenshot(HostOptions& o, std::string_view value, const Translation& tr) {
  if (value.empty()) return say(tr, "a file name");
  const std::filesystem::path path{std::string(value)};
  // A name that promises another kind of picture would hold PNG data all the same.
  std::string extension = path.extension().string();
  // Lower case by hand, for ASCII letters only, so that "shot.JPG" is refused like "shot.jpg"
  // whatever the locale. Only the listed endings are refused: a name without an ending passes.
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const std::string_view other : {".jpg", ".jpeg", ".jpe", ".gif", ".bmp", ".webp", ".tif",
                                       ".tiff", ".avif", ".heic", ".jxl", ".ppm", ".pnm", ".ico"})
    if (extension == other) return say(tr, "screenshots are PNG: a name ending in .png");
  o.screenshot = path;
  return {};
}

std::string read_time(HostOptions& o, std::string_view value, const Translation& tr) {
  const auto t = parse_calendar_time(value);
  if (!t) {
    // Of the right form but a day that its month does not have (1993-02-30)?
    std::string first_of_month(value);
    // Characters 8 and 9 are the day. "1993-02-30" becomes "1993-02-01", which parses, so only the
    // day was at fault; "1993-13-01" still fails and gets the description of the form. The size
    // test matters because replace() throws when its start lies past the end of the string.
    if (first_of_month.size() >= 10) first_of_month.replace(8, 2, "01");
    if (parse_calendar_time(first_of_month)) return say(tr, "no such date");
    return say(tr,
               "\"YYYY-MM-DD HH:MM:SS\" or YYYY-MM-DDTHH:MM:SS, the seconds may be left out, "
               "years %s-%s",
               {text(first_year), text(last_year)});
  }
  o.time = *t;
  return {};
}

std::string read_data(HostOptions& o, std::string_view value, const Translation& tr) {
  if (value.empty()) return say(tr, "a directory");
  std::error_code ec;
  const std::filesystem::path dir{std::string(value)};
  // The overload with an error_code does not throw. A missing path is told apart first; after
  // that, a set ec holds the system's own reason, such as a refused permission, and a clear one
  // means that the path exists but is something other than a directory.
  const std::filesystem::file_type type = std::filesystem::status(dir, ec).type();
  if (type == std::filesystem::file_type::not_found) return say(tr, "no such directory");
  if (type != std::filesystem::file_type::directory) return ec ? ec.message() : say(tr, "not a directory");
  o.data = dir;
  return {};
}

std::string read_scale(HostOptions& o, std::string_view value, const Translation& tr) {
  int n = 0;
  if (!parse_integer(value, n) || n < 1 || n > max_scale) return say(tr, "%s to %s", {"1", text(max_scale)});
  o.scale = n;
  // Kept apart because scale alone cannot tell a given value that equals the default from no
  // option at all.
  o.scale_given = true;
  return {};
}

// A value that is one of a few words, each standing for one setting.
template <typename Setting>
struct Word {
  std::string_view word;
  Setting setting;
};

// Sets `field` to the word's setting; when the value is none of the words, lists them.
template <typename Setting>
std::string read_word(Setting& field, std::string_view value, const Translation& tr,
                      std::initializer_list<Word<std::type_identity_t<Setting>>> words) {
  // Setting is deduced from field alone: type_identity_t keeps the braced list out of the
  // deduction, which could not work its type out from the braces.
  std::string listed;
  std::size_t i = 0;
  for (const auto& w : words) {
    if (w.word == value) {
      field = w.setting;
      return {};
    }
    // The last word is held back for the second %s: auto, gpu and surface leave "auto, gpu" here
    // and read "auto, gpu or surface" in the message.
    if (i + 1 < words.size()) listed.append(i == 0 ? "" : ", ").append(w.word);
    ++i;
  }
  // TRANSLATORS: the last of the words that an option takes, after the others.
  return say(tr, "%s or %s", {listed, std::data(words)[words.size() - 1].word});
}

std::string read_aspect(HostOptions& o, std::string_view value, const Translation& tr) {
  return read_word(o.aspect, value, tr,
                   {{"4:3", Aspect::crt}, {"1:1", Aspect::square}, {"square", Aspect::square}});
}

std::string read_renderer(HostOptions& o, std::string_view value, const Translation& tr) {
  return read_word(o.renderer, value, tr,
                   {{"auto", Renderer::automatic}, {"gpu", Renderer::gpu}, {"surface", Renderer::surface}});
}

std::string read_scaling(HostOptions& o, std::string_view value, const Translation& tr) {
  return read_word(o.scaling, value, tr,
                   {{"sharp", Scaling::sharp}, {"integer", Scaling::integer}, {"nearest", Scaling::nearest}});
}

std::string read_window_id(HostOptions& o, std::string_view value, const Translation& tr) {
  // Stored before the test, so a bad value leaves the field empty; the parse ends there with an
  // error.
  o.window_id = parse_window_id(value);
  if (!o.window_id) return say(tr, "an X11 window id, hex 0x... or decimal");
  return {};
}

std::string read_no_ems(HostOptions& o, std::string_view, const Translation&) {
  o.ems_pages = 0;
  return {};
}

std::string read_ems_kb(HostOptions& o, std::string_view value, const Translation& tr) {
  constexpr uint32_t max_kb = machine::max_ems_pages * machine::ems_page_kb;
  uint32_t kb = 0;
  // The multiple test makes the division below exact, and the upper limit keeps its result within
  // max_ems_pages. 0 is a good value and sets the same zero pages as --no-ems.
  if (!parse_integer(value, kb) || kb > max_kb || kb % machine::ems_page_kb != 0) {
    return say(tr, "0 to %s, a multiple of %s", {text(max_kb), text(machine::ems_page_kb)});
  }
  o.ems_pages = static_cast<uint16_t>(kb / machine::ems_page_kb);
  return {};
}

std::string read_dos_kb(HostOptions& o, std::string_view value, const Translation& tr) {
  uint32_t kb = 0;
  if (!parse_integer(value, kb) || kb < min_dos_kb || kb > machine::max_dos_kb) {
    return say(tr, "%s to %s", {text(min_dos_kb), text(machine::max_dos_kb)});
  }
  o.dos_kb = kb;
  return {};
}

std::vector<HostOption> make_option_table() {
  // The defaults that the help quotes are read from a fresh HostOptions, so the text follows the
  // struct when a default changes.
  const HostOptions defaults;
  using T = std::vector<std::string>;
  // The columns are the name, the daemons' single-dash form, the value's placeholder, the reader,
  // the help and the values for its %s. An empty placeholder means that the option takes no value,
  // which the parser relies on. The help and the manual list the rows in this order. Texts are
  // only marked for translation here, as the table is built once and without a Translation;
  // option_help() translates them.
  return {
      {"--headless", "", "", set_flag<&HostOptions::headless>, translatable("Run without a window.")},
      {"--frames", "", "N", read_frames,
       translatable("End the run after N frames have gone on show.")},
      {"--seconds", "", "S", read_seconds,
       translatable("End the run after S wall-clock seconds.")},
      {"--screenshot", "", "FILE", read_screenshot,
       translatable("Write the picture on show as a 640x400 PNG when the run ends (a name "
                    "ending in .jpg, .gif and the like is refused).")},
      {"--time", "", "\"YYYY-MM-DD HH:MM:SS\"", read_time,
       translatable("Start the machine's calendar at that local time (and so the program's "
                    "random seed): a date of %s to %s, with a space or a T between the date and "
                    "the time (1993-04-01T21:30:00); without the seconds, they are 00."),
       T{text(first_year), text(last_year)}},
      {"--fast", "", "", set_flag<&HostOptions::fast>,
       translatable("A virtual clock: waits for the display's retrace take no wall time; with "
                    "--time, runs repeat exactly.")},
      {"--data", "", "DIR", read_data,
       translatable("The folder mounted as drive A:, which holds the five pattern files. "
                    "Default: the first of these that holds all five: the executable's own "
                    "folder, $XDG_DATA_HOME/zav (~/.local/share/zav), each of $XDG_DATA_DIRS "
                    "with /zav after it, the installed data.")},
      {"--scale", "", "N", read_scale,
       translatable("A window of N times 640x400, 1 to %s (default %s); if the screen is too "
                    "small for it, the largest scale that fits."),
       T{text(max_scale), text(defaults.scale)}},
      {"--fullscreen", "", "", set_flag<&HostOptions::fullscreen>,
       translatable("Full screen at the desktop's size, letterboxed, with no mouse pointer.")},
      {"--aspect", "", "4:3|1:1", read_aspect,
       translatable("4:3: the CRT's pixel shape, 640x400 shown as 640x480; 1:1: square pixels "
                    "(the default).")},
      {"--scaling", "", "sharp|integer|nearest", read_scaling,
       translatable("How the picture is scaled to the screen. sharp (the default): every "
                    "picture pixel the same size, and a screen pixel in which the edge of two "
                    "falls shows both blended by how much of it each covers, so that at 2.7 "
                    "times (1920x1080) pixels are 2.7 screen pixels wide with a soft column at "
                    "each edge; at a whole multiple it is nearest. integer: the largest whole "
                    "multiple of the picture that fits (2 times, 1280x800, on 1920x1080), "
                    "centred, with black around it; pixels square and sharp. nearest: each "
                    "screen pixel the picture pixel at its centre, no blending, so that pixels "
                    "are unevenly 2 and 3 screen pixels wide at 2.7 times and the dithering "
                    "shows bands.")},
      {"--renderer", "", "auto|gpu|surface", read_renderer,
       translatable("auto (the default): the GPU unless OpenGL runs on Mesa's software "
                    "rasterisers, else the window surface; gpu or surface to choose one.")},
      {"--window-id", "-window-id", "ID", read_window_id,
       translatable("Draw into an existing X11 window, ID in hexadecimal (0x...) or decimal, "
                    "as a settings dialog's preview passes it.")},
      {"--root", "-root", "", set_flag<&HostOptions::root>,
       translatable("Draw into the window named by $XSCREENSAVER_WINDOW, or the root window "
                    "when it is not set.")},
      {"--end-on-input", "", "", set_flag<&HostOptions::end_on_input>,
       translatable("End the run on a key press, a mouse button, the wheel, or a move of the "
                    "pointer by more than %s pixels from where it first was, with the full "
                    "shut-down and status 0, as a saver started by an idle tool must end (keys "
                    "then do not reach the program)."),
       T{text(pointer_slack)}},
      {"--window", "-window", "", nothing_to_set,
       translatable("A window of its own (the default), as daemons ask for it.")},
      {"--fps", "-fps", "", set_flag<&HostOptions::fps>,
       translatable("Show the frames per second, measured over the last second, at the bottom "
                    "left of the presented picture; the screenshots stay as they are.")},
      {"--no-ems", "", "", read_no_ems, translatable("No expanded memory manager.")},
      {"--ems-kb", "", "N", read_ems_kb,
       translatable("Expanded memory in KB, a multiple of %s up to %s (default %s)."),
       T{text(machine::ems_page_kb), text(machine::max_ems_pages * machine::ems_page_kb),
         text(defaults.ems_pages * machine::ems_page_kb)}},
      {"--dos-kb", "", "N", read_dos_kb,
       translatable("Conventional memory free for the program in KB, %s to %s (default %s)."),
       T{text(min_dos_kb), text(machine::max_dos_kb), text(defaults.dos_kb)}},
      {"--stats", "", "", set_flag<&HostOptions::stats>,
       translatable("End standard error with one line: N frames in S s, F frames/s, P "
                    "presented (the frames of them that reached the display).")},
      {"--help", "", "", set_flag<&HostOptions::help>, translatable("Print the options and end.")},
      {"--version", "", "", set_flag<&HostOptions::version>,
       translatable("Print the version and end.")},
  };
}

const HostOption* find_option(std::string_view name, bool daemon_form) {
  for (const HostOption& option : host_option_table()) {
    // A row without a daemon form holds an empty string there, so without the last test an empty
    // argument would match --headless, the first such row, instead of going to the program.
    if ((daemon_form ? option.daemon_form : option.name) == name && !name.empty()) return &option;
  }
  return nullptr;
}

// Options that cannot be given together; the first of a pair that is given is named first.
struct Clash {
  std::string_view one, other;
};
// Both columns use the table's double-dash names, also for an option written as "-root". The order
// within a pair does not matter, but the order of the rows does: when several pairs clash, the
// first row found is the one reported.
constexpr Clash clashes[] = {
    {"--headless", "--window-id"}, {"--headless", "--root"},   {"--headless", "--fullscreen"},
    {"--headless", "--window"},    {"--window", "--window-id"}, {"--window", "--root"},
    {"--root", "--fullscreen"},    {"--window-id", "--fullscreen"}, {"--no-ems", "--ems-kb"},
};

// Options that are taken but do nothing beside another.
struct Idle {
  std::string_view option, beside;
  const char* why;
};
constexpr const char* no_window = translatable("there is no window");
constexpr const char* given_window = translatable("the window is the one given");
constexpr Idle idle_options[] = {
    {"--scale", "--headless", no_window},
    {"--aspect", "--headless", no_window},
    {"--renderer", "--headless", no_window},
    {"--scaling", "--headless", no_window},
    {"--fps", "--headless", no_window},
    {"--end-on-input", "--headless", no_window},
    {"--scale", "--fullscreen", translatable("the window is the screen's size")},
    {"--scale", "--window-id", given_window},
    {"--scale", "--root", given_window},
};

// An option as the command line gave it: the table's name, and how it was written.
struct Given {
  // name views the table, which lasts; written views the caller's arguments, so a Given must not
  // outlive them.
  std::string_view name;
  std::string_view written;
};

// The pointer aims into the vector, so it holds until the next push_back, and its address tells
// the option's place on the command line.
const Given* find_given(const std::vector<Given>& given, std::string_view name) {
  const auto at = std::find_if(given.begin(), given.end(),
                               [&](const Given& g) { return g.name == name; });
  return at == given.end() ? nullptr : &*at;
}

// Sets at most one error, and then adds no notes: they are for a run that goes ahead.
void check_combinations(const std::vector<Given>& given, ParseResult& result,
                        const Translation& tr) {
  for (const Clash& clash : clashes) {
    const Given* one = find_given(given, clash.one);
    const Given* other = find_given(given, clash.other);
    if (one == nullptr || other == nullptr) continue;
    // The entries stand in command-line order in one vector, so the lower address was given first:
    // "--root --headless" is reported in that order although the row names --headless first.
    if (other < one) std::swap(one, other);
    result.error = message(say(tr, "%s and %s cannot be used together", {one->written, other->written}));
    return;
  }
  for (const Given& g : given) {
    for (const Idle& idle : idle_options) {
      if (idle.option != g.name) continue;
      if (const Given* beside = find_given(given, idle.beside)) {
        result.notes.push_back(message(say(tr, "%s does nothing with %s: %s",
                                           {g.written, beside->written, say(tr, idle.why)})));
        // One note for each option is enough: "--scale 3 --window-id 5 --root" gets the note about
        // --window-id and none about --root.
        break;
      }
    }
  }
}

// The option's names and value as the help lists them: "--window-id ID, -window-id ID".
std::string synopsis(const HostOption& option) {
  const auto with_value = [&](std::string_view name) {
    std::string words(name);
    if (!option.value.empty()) words.append(" ").append(option.value);
    return words;
  };
  std::string line = with_value(option.name);
  if (!option.daemon_form.empty()) line += ", " + with_value(option.daemon_form);
  return line;
}

// Plain text as roff: hyphens as minus signs, backslashes and tildes escaped, and nothing at the
// start of a line that roff would take for a request.
std::string roff(std::string_view plain) {
  std::string out;
  for (char c : plain) {
    if (c == '-') {
      out += "\\-";
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '~') {
      out += "\\(ti";
    } else {
      out += c;
    }
  }
  // Neither character is escaped above, so testing the first one of out is enough. "\&" prints
  // nothing but takes the first place on the line. Only the start of the text is looked at, so
  // plain should be a single line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string man_synopsis(const HostOption& option) {
  // The font changes (\fB bold, \fI italic, \fR back to roman) are put around words that roff()
  // has already escaped; passing the finished line through roff() would escape their backslashes
  // too. "--frames N" becomes "\fB\-\-frames\fR \fIN\fR".
  const auto with_value = [&](std::string_view name) {
    return "\\fB" + roff(name) + "\\fR" +
           (option.value.empty() ? "" : " \\fI" + roff(option.value) + "\\fR");
  };
  std::string line = with_value(option.name);
  if (!option.daemon_form.empty()) line += ", " + with_value(option.daemon_form);
  return line;
}

// One leading '-' or '/' is dropped and the rest compared without regard to case: "-h", "/HELP"
// and "/?" count, while "--help" leaves "-help" and does not.
bool asks_for_help(std::string_view arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  std::string word(arg.substr(1));
  for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return word == "h" || word == "help" || word == "?";
}

}  // namespace

std::span<const HostOption> host_option_table() {
  // Built at the first call and kept, so the span and the pointers that find_option() returns stay
  // valid for the whole run.
  static const std::vector<HostOption> table = make_option_table();
  return table;
}

std::optional<machine::CalendarTime> parse_calendar_time(std::string_view given) {
  // Exactly YYYY-MM-DD HH:MM:SS, or YYYY-MM-DDTHH:MM:SS; without ":SS", the seconds are 00.
  std::string with_seconds(given);
  // 16 characters is the length without seconds: "1993-04-01T21:30" grows to 19, the one length
  // accepted below. Other text of 16 characters gets the same tail and then fails on its
  // separators or digits.
  if (with_seconds.size() == 16) with_seconds += ":00";
  const std::string_view text = with_seconds;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':') {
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
  // The month's range is tested before days_in_month() uses it as an index. 1993-02-30 fails
  // against 28, and 1996-02-29 passes as a leap day. Hours, minutes and seconds need only an upper
  // limit, since the fields held nothing but digits.
  if (t.year < first_year || t.year > last_year || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > days_in_month(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

std::optional<uint64_t> parse_window_id(std::string_view text) {
  uint64_t id = 0;
  // "0x1A" is read in base 16 as 26. A bare "0x" is too short to count as hexadecimal, is tried as
  // decimal and fails at the x. Leading zeros do not mean octal: "010" is 10.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const bool read = hex ? parse_integer(text.substr(2), id, 16) : parse_integer(text, id);
  // X11 ids fit in 32 bits, and 0 is its None, never a window.
  if (!read || id == 0 || id > 0xFFFFFFFFu) return std::nullopt;
  return id;
}

// On an error the options hold whatever was read before it, so callers must look at ok() first. An
// error also wins over --help: "--help --bogus" is refused, because the parse goes on after a help
// flag.
ParseResult parse_host_options(const std::vector<std::string>& args, const Translation& tr) {
  ParseResult result;
  HostOptions& o = result.options;
  std::vector<Given> given;
  bool host_options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Tested before the "--" below, so a second "--" reaches the program as an ordinary argument.
    if (host_options_ended) {
      o.program_args.emplace_back(arg);
      continue;
    }
    if (arg == "--") {  // everything after it goes to the program
      host_options_ended = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    const HostOption* option = nullptr;
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      // Split at the first '=', so "--data=a=b" has the value "a=b". "--frames=" gives an empty
      // value, which is still a value: the reader refuses it, and the next argument is not taken
      // in its place. Single-dash forms are not split, so "-window-id=5" goes to the program.
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
      option = find_option(name, false);
      if (option == nullptr) {
        result.error = message(say(tr, "unknown option '%s' (see zav --help)", {name}));
        return result;
      }
    } else {
      option = find_option(arg, true);  // the daemons' single-dash forms, exactly as written
      if (option == nullptr) {
        o.program_args.emplace_back(arg);
        continue;
      }
    }
    std::string_view value;
    if (!option->value.empty()) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, and the loop then skips it: in
        // "--frames --fast", "--fast" is the value, which read_frames() refuses.
        value = args[++i];
      } else {
        result.error = message(say(tr, "%s needs a value (see zav --help)", {name}));
        return result;
      }
    } else if (inline_value) {
      result.error = message(say(tr, "%s takes no value", {name}));
      return result;
    }
    // The reader writes straight into the options, so when an option is repeated the later value
    // stands: "--frames 5 --frames 9" ends after 9.
    if (const std::string wrong = option->read(o, value, tr); !wrong.empty()) {
      result.error = message(say(tr, "bad value '%s' for %s (%s)", {value, name, wrong}));
      return result;
    }
    // A repeated option keeps its first place and spelling, which the messages about combinations
    // then quote.
    if (!find_given(given, option->name)) given.push_back({option->name, name});
  }
  check_combinations(given, result, tr);
  return result;
}

// Both the help and the manual take a row's text from here, so the two agree in wording and
// numbers.
std::string option_help(const HostOption& option, const Translation& tr) {
  return say(tr, option.help, option.help_values);
}

std::string help_text(const Translation& tr) {
  constexpr std::size_t column = 24;  // where the help of each option starts
  constexpr std::size_t width = 79;
  // The program's own lines (/B, /S) are its words, and stay as it wrote them.
  std::string help = say(tr, "Usage: zav [host options] [program options]") + "\n\n" +
                     say(tr, "Screen Saver Tesh Ver1.0 on a model of the NEC PC-9801.") + "\n" +
                     say(tr, "Hold ESC for a tenth of a second to end it (a quick tap may pass "
                             "unseen).") +
                     "\n\n" + say(tr, "Program options (handed to the program):") +
                     "\n"
                     "  /B                    BenchMark mode\n"
                     "  /S                    Speed UP\n"
                     "\n" +
                     say(tr, "Host options:") + "\n";
  for (const HostOption& option : host_option_table()) {
    std::string names(2, ' ');
    names += synopsis(option);
    std::string lines = wrapped(option_help(option, tr), column, width);
    // Names that leave at least two blanks before the help share its first line, overwriting the
    // indent that wrapped() is counted on to put there. "  --frames N" is 12 characters long and
    // fits; "  --window-id ID, -window-id ID" is 31 and gets a line of its own above the help.
    if (names.size() + 2 <= column) {
      lines.replace(0, names.size(), names);
    } else {
      help += names + "\n";
    }
    help += lines;
  }
  help += '\n';
  help += wrapped(say(tr, "SIGINT, SIGTERM, SIGHUP and closing the window end the run as ESC does."),
                  0, width);
  return help;
}

// The literals are joined at compile time, so ZAV_VERSION must be defined as a quoted string.
std::string version_text() { return "zav " ZAV_VERSION "\n"; }

std::string man_options_section(const Translation& tr) {
  std::string section;
  for (const HostOption& option : host_option_table()) {
    // .TP takes the next line as the tag and what follows as its indented text, so the synopsis
    // and the help must stay on separate lines. The synopsis starts with a font change and so
    // cannot be read as a request.
    section += ".TP\n" + man_synopsis(option) + "\n" + roff(option_help(option, tr)) + "\n";
  }
  return section;
}

std::optional<std::string> usage_note(const HostOptions& options, int status,
                                      const Translation& tr) {
  // Both conditions are needed: the program ended with its usage status, and one of its arguments
  // asked for help. "zav -h" is such a case, since -h has no row in the table and is handed to the
  // program.
  if (status != usage_status) return std::nullopt;
  if (std::none_of(options.program_args.begin(), options.program_args.end(),
                   [](const std::string& arg) { return asks_for_help(arg); })) {
    return std::nullopt;
  }
  return message(say(tr, "that was the program's own usage; the host's options are under zav --help"));
}

}  // namespace zav::host
