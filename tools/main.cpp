// bfnt: builds, inspects and draws the saver's BFNT pattern files.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/pattern_set.h"
#include "scene/pattern_roles.h"
#include "bfnt_format.h"
#include "pattern_set.h"
#include "pattern_sheets.h"
#include "png_io.h"
#include "harness/trails.h"
#include "input_file.h"
#include "set_check.h"
#include "text_source.h"
#include "tool_messages.h"
#include "host/translation.h"
#include "linux/gettext_translation.h"

namespace {

using bfnt::tr;
using zav::host::translatable;

// TRANSLATORS: keep the commands, options and file names; the columns line up in a terminal.
constexpr const char* usage = translatable(R"(usage:
  bfnt --help | --version
  bfnt build SOURCE -o FILE.bft     build a pattern file from a text source or a PNG sheet
      for a PNG: [--size WxH] [--transparent C] [--first N] [--count N] [--no-palette]
                 [--palette OTHER.bft]
  bfnt info FILE.bft                header, extension records, palette, patterns
  bfnt sheet FILE.bft -o FILE.png [--palette OTHER.bft]
                                    every pattern magnified with its number, transparent
                                    pixels checkered
  bfnt export FILE.bft -o FILE.png [--palette OTHER.bft]
                                    the patterns as an editable PNG sheet for `bfnt build`
  bfnt text FILE.bft -o FILE.txt    the patterns as a text source for `bfnt build`
  bfnt check DIR [--safe-mask FILE]
                                    checks zav16.bft ... zav64.bft in DIR against what the
                                    saver does with them (exit status 1 on a fault);
                                    --safe-mask writes, for each landscape pattern, where
                                    green (1) or green and intensity (2) leave no trail
  bfnt trails DIR [--frames N] [--time "YYYY-MM-DD HH:MM:SS"] [--speed-up] [--benchmark]
                                    runs the saver on DIR for N frames (default 3000) twice,
                                    clearing only the blue and red planes as it does and
                                    clearing all four, and reports the frames that differ
                                    (exit status 1 if any); --speed-up and --benchmark pass
                                    "/S" and "/B"

The picture the saver shows after N frames comes from the saver itself:
  zav --headless --fast --data DIR --time "YYYY-MM-DD HH:MM:SS" --frames N --screenshot F.png

Text source:
  size 16 16                  pattern width (multiple of 8) and height
  transparent 0               colour left out when drawing (0-F)
  palette                     optional, then 16 lines "C RRGGBB", colours 0 to F in order
  pattern 13 name             first pattern number; then height rows of width digits 0-9,
  ................            A-F, "." for the transparent colour; # starts a comment

PNG sheet: a PNG (indexed, RGB or RGBA; 8 bits, or 16 with 8-bit colours times 257) cut into
cells of the pattern size, patterns left to right, top to bottom; each pixel is taken by its
colour, which must be one of the 16 colours (alpha 0: the transparent colour). `bfnt export`
writes one with its settings in text chunks (bfnt-size, bfnt-transparent, bfnt-first,
bfnt-count, bfnt-palette, bfnt-colours); a damaged or doubled one stops the build.
Export and sheet of a file without a palette use --palette, else the palette the saver would
show with the set in the file's folder, else the standard colours.
)");

// A command's words after its name, split by parse_arguments. Options keep the order in which they
// were given, and a repeated one is stored again, not replaced.
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for flags)

  // The first match wins: "--first 1 --first 2" gives "1". An absent option gives nullopt, which
  // differs from a flag that is present with its empty value; has() relies on that difference.
  std::optional<std::string> get(const std::string& name) const {
    for (const auto& [n, v] : options)
      if (n == name) return v;
    return std::nullopt;
  }
  bool has(const std::string& name) const { return get(name).has_value(); }
};

// Throws the same Error as a bad file does, so main prints it and ends with status 2. Callers
// count on it not returning: output(), for one, dereferences its optional straight after the
// check.
[[noreturn]] void usage_error(const std::string& message) {
  throw bfnt::Error(tr("%s (bfnt --help for usage)", {message}));
}

// Starts at argv[2], since argv[0] is the program and argv[1] the command. Each command passes
// only the options it knows, so an option of another command is refused as unknown.
Arguments parse_arguments(int argc, char** argv, const std::vector<std::string>& flags,
                          const std::vector<std::string>& valued) {
  Arguments a;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto in = [&](const std::vector<std::string>& list) {
      return std::find(list.begin(), list.end(), arg) != list.end();
    };
    if (in(flags)) {
      a.options.emplace_back(arg, "");
    } else if (in(valued)) {
      // The next word is taken as the value whatever it looks like, a leading dash included:
      // "--first -5" reaches to_int as "-5" and fails there on its range.
      if (i + 1 >= argc) usage_error(tr("%s needs a value", {arg}));
      a.options.emplace_back(arg, argv[++i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      usage_error(tr("unknown option %s", {arg}));
    } else {
      // A lone "-" also lands here, as an ordinary name. A file whose name begins with a dash has
      // to be given with a folder, as in "./-name", or it is taken for an option.
      a.positional.push_back(arg);
    }
  }
  return a;
}

// The whole text must be one decimal number within low to high, both included. from_chars skips no
// spaces and takes no plus sign, and it stops at the first character that does not fit: for "12x"
// the end pointer stays before the "x", so the text is refused. Empty text and a number too large
// for int come back as an error code.
int to_int(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
    usage_error(tr("%s \"%s\" is not a number from %s to %s",
                   {option, text, std::to_string(low), std::to_string(high)}));
  return value;
}

// Splits at each separator and converts the pieces in turn. "16x24" with 'x' gives 16 and 24.
// "16x" leaves an empty last piece, which to_int refuses, and "16x24x8" converts well but fails
// the count afterwards.
std::vector<int> to_ints(const std::string& option, const std::string& text, char separator,
                         std::size_t count) {
  std::vector<int> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // For the last piece end is npos, so end - start is a huge unsigned length, which substr cuts
    // to the rest of the text.
    out.push_back(to_int(option, text.substr(start, end - start), -100000, 100000));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (out.size() != count) usage_error(tr("%s \"%s\" has the wrong form", {option, text}));
  return out;
}

std::string one_input(const Arguments& a, const char* what) {
  if (a.positional.size() != 1) usage_error(tr("expected one %s", {what}));
  return a.positional[0];
}

std::string output(const Arguments& a) {
  const auto o = a.get("-o");
  if (!o) usage_error(tr("missing -o OUTPUT"));
  return *o;
}

// What a source holds by its first bytes: "PNG", another kind of picture ("JPEG", "GIF" ...),
// or "" (text, or anything else).
std::string picture_kind(const std::string& path) {
  // Twelve bytes are enough for the longest test, "WEBP" at offset 8. A shorter file gives fewer
  // bytes, and the size test in starts() then turns down what does not fit.
  const std::vector<uint8_t> b = bfnt::InputFile(path).read_at(0, 12);
  // Compares as unsigned bytes: where char is signed, '\x89' is negative and would never equal the
  // byte 0x89 read from the file.
  const auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return b.size() >= at + magic.size() &&
           std::equal(magic.begin(), magic.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char m, uint8_t c) { return static_cast<uint8_t>(m) == c; });
  };
  if (starts("\x89PNG\r\n\x1A\n")) return "PNG";
  if (starts("\xFF\xD8\xFF")) return "JPEG";
  if (starts("GIF87a") || starts("GIF89a")) return "GIF";
  if (starts("RIFF") && starts("WEBP", 8)) return "WebP";
  // The lengths are given because these signatures hold a zero byte. Built from the bare literal,
  // a string_view would end there, and "MM\0*" would shrink to "MM".
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "TIFF";
  if (starts("BM")) return "BMP";
  return "";
}

// Compares the extension without regard to case, so ".PNG" counts too. The unsigned char parameter
// matters: tolower is undefined for negative values other than EOF, which bytes above 0x7F would
// be where char is signed.
bool named_png(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png";
}

// An output that is one of the inputs (the same name, a link to it, a hard link) would replace
// what the command reads: refused before anything is read or written.
void refuse_output_onto_input(const std::string& target, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    // With an error code, equivalent() returns false instead of throwing when a file cannot be
    // examined. That is the usual case for a new output, which does not exist yet and so passes.
    std::error_code not_there;
    if (std::filesystem::equivalent(target, input, not_there))
      throw bfnt::Error(input == target
                            ? tr("%s: the output is the input file; nothing written", {target})
                            : tr("%s: the output is the input file %s; nothing written", {target, input}));
  }
}

// Loads the whole pattern file for its palette alone, so any fault that stops the loading also
// stops the command that asked for the colours.
bfnt::Palette palette_of(const std::string& path) {
  const bfnt::PatternFile p = bfnt::load_pattern_file(path);
  if (!p.palette) throw bfnt::Error(tr("%s: carries no palette", {path}));
  return *p.palette;
}

// Room for the 512 patterns that the saver's table holds, each of the largest size, with
// indentation and comments.
constexpr std::size_t max_text_source = std::size_t{128} << 20;

// Turns either kind of source into one PatternFile, then checks and writes it on a common path.
// The target is written last, so an error thrown anywhere earlier leaves it as it was.
int build(int argc, char** argv) {
  const Arguments a = parse_arguments(argc, argv, {"--no-palette"},
                                      {"-o", "--size", "--transparent", "--first", "--count",
                                       "--palette"});
  const std::string source = one_input(a, "SOURCE");
  const std::string target = output(a);
  refuse_output_onto_input(target, {source, a.get("--palette").value_or("")});
  // The content decides how the source is read, not its name: a PNG named "a.txt" is still
  // imported as a sheet. The name counts only when no picture signature is found, to stop a
  // damaged ".png" from being parsed as text.
  const std::string kind = picture_kind(source);
  if (!kind.empty() && kind != "PNG")
    throw bfnt::Error(tr("%s: not a PNG (%s data): save it as PNG to build from it", {source, kind}));
  if (kind.empty() && named_png(source))
    throw bfnt::Error(tr("%s: not a PNG (it does not begin with the PNG signature)", {source}));
  bfnt::PatternFile file;
  if (kind == "PNG") {
    bfnt::SheetSettings s;
    // Options that are not given leave the fields of SheetSettings at their initial values;
    // import_pattern_sheet gets the file's name along with them.
    if (const auto size = a.get("--size")) {
      const auto wh = to_ints("--size", *size, 'x', 2);
      s.width = wh[0];
      s.height = wh[1];
    }
    if (const auto t = a.get("--transparent")) s.transparent = to_int("--transparent", *t, 0, 15);
    if (const auto f = a.get("--first")) s.first_number = to_int("--first", *f, 0, 65535);
    if (const auto c = a.get("--count")) s.count = to_int("--count", *c, 1, 65536);
    if (a.has("--no-palette")) s.palette = false;
    if (const auto other = a.get("--palette")) s.colours = palette_of(*other);
    // Warnings go to stderr and do not change the exit status; the build carries on with the
    // imported file.
    std::vector<std::string> warnings;
    file = bfnt::import_pattern_sheet(bfnt::read_colour_png(source), source, s, &warnings);
    for (const std::string& w : warnings)
      std::fprintf(stderr, "bfnt: %s\n", tr("warning: %s", {w}).c_str());
  } else {
    // Refused rather than ignored, so that nobody believes a setting took effect when the text
    // source's own lines decide it.
    for (const char* o :
         {"--size", "--transparent", "--first", "--count", "--no-palette", "--palette"})
      if (a.has(o)) usage_error(std::string(o) + " is for PNG sheets; a text source says it itself");
    const std::vector<uint8_t> bytes =
        bfnt::read_input_file(source, max_text_source, "a text source");
    file = bfnt::parse_text_source(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   source);
  }
  bfnt::check_pattern_file(file, source);
  bfnt::write_file_atomically(target, bfnt::write_pattern_file(file));
  return 0;
}

// Prints the fields of the loaded file together with the details that load_pattern_file fills in
// through its second argument. It takes no options, so anything starting with a dash and a further
// character is an error.
int info(int argc, char** argv) {
  const Arguments a = parse_arguments(argc, argv, {}, {});
  const std::string path = one_input(a, "FILE.bft");
  bfnt::FileDetails d;
  const bfnt::PatternFile file = bfnt::load_pattern_file(path, &d);
  std::printf("%s: %zu bytes\n", path.c_str(), d.file_size);
  std::printf("header: attributes %02Xh, dot width %d, dot height %d, numbers %u to %u\n",
              d.attributes, file.width, file.height, file.first_number, d.last_number);
  std::printf("        extension block %u bytes, first record %u bytes\n", d.extension_size,
              d.first_record_size);
  for (const auto& r : d.records)
    std::printf("extension record at %zu: tag %02Xh, %zu bytes%s\n", r.offset, r.tag, r.size,
                r.tag == 0x10 ? " (transparent colour)" : "");
  std::printf("transparent colour: %u%s\n", file.transparent,
              d.transparent_record ? "" : " (no record: colour 0)");
  if (file.palette) {
    std::printf("palette (red green blue):\n");
    for (std::size_t i = 0; i < 16; ++i) {
      const bfnt::Rgb& c = (*file.palette)[i];
      std::printf("  %2zu  %02X %02X %02X\n", i, c.red, c.green, c.blue);
    }
  } else {
    std::printf("palette: none\n");
  }
  std::printf("patterns: %zu of %d x %d pixels\n", file.patterns.size(), file.width, file.height);
  for (std::size_t p = 0; p < file.patterns.size(); ++p) {
    // Counts the pixels of each colour. The pixel value is used directly as the index, so it must
    // be 0 to 15.
    std::array<int, 16> used{};
    for (uint8_t c : file.patterns[p]) ++used[c];
    // The position in the vector is turned into the pattern's number: with first_number 13, the
    // entry at 2 is printed as 15. The colours that follow are hex digits, with the transparent
    // one left out, so a fully transparent pattern lists none.
    std::printf("  %5zu  colours", file.first_number + p);
    for (int c = 0; c < 16; ++c)
      if (used[static_cast<std::size_t>(c)] && c != file.transparent) std::printf(" %X", c);
    std::printf("\n");
  }
  if (d.trailing_bytes) std::printf("%zu bytes after the last pattern\n", d.trailing_bytes);
  return 0;
}

// The colours to show `file` in: --palette, else its own, else the palette that the saver would
// show with the set in the file's folder (the last of its files that carries one), else the
// standard colours, with a warning.
bfnt::Palette palette_for(const Arguments& a, const std::string& path,
                          const bfnt::PatternFile& file) {
  if (const auto other = a.get("--palette")) return palette_of(*other);
  if (file.palette) return *file.palette;
  std::optional<bfnt::Palette> found;
  // For a bare file name parent_path() is empty, and joining a name to it gives the name alone, so
  // the set is looked for in the current folder.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // There is no early exit: a later file with a palette replaces the one found before.
  // load_pattern_set assigns its palette in the same order, and the two must agree for the colours
  // to match. The input may be among these files; having no palette, it adds nothing.
  for (const std::string_view name : zav::pattern_file_names) {
    const std::filesystem::path other = folder / std::string(name);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(other, ignored)) continue;
    try {
      if (const auto p = bfnt::load_pattern_file(other.string()).palette) found = p;
    } catch (const bfnt::Error&) {
      // a broken neighbour lends no colours; checking it is `bfnt check`'s work
    }
  }
  if (found) return *found;
  std::fprintf(stderr, "bfnt: %s\n",
               tr("warning: %s carries no palette, nor does any file of the set beside it: the "
                  "standard colours are used (give --palette OTHER.bft)",
                  {path})
                   .c_str());
  return bfnt::default_palette;
}

// Serves two commands: `export` passes editable as true and gets an indexed PNG, `sheet` gets the
// magnified RGB drawing. Both choose the colours through palette_for, where --palette wins even
// over the file's own palette.
int sheet(int argc, char** argv, bool editable) {
  const Arguments a = parse_arguments(argc, argv, {}, {"-o", "--palette"});
  const std::string path = one_input(a, "FILE.bft");
  const std::string target = output(a);
  refuse_output_onto_input(target, {path, a.get("--palette").value_or("")});
  const bfnt::PatternFile file = bfnt::load_pattern_file(path);
  const bfnt::Palette palette = palette_for(a, path, file);
  if (editable)
    bfnt::write_indexed_png(target, bfnt::export_pattern_sheet(file, palette));
  else
    bfnt::write_rgb_png(target, bfnt::draw_contact_sheet(file, palette));
  return 0;
}

int text(int argc, char** argv) {
  const Arguments a = parse_arguments(argc, argv, {}, {"-o"});
  const std::string path = one_input(a, "FILE.bft");
  const std::string target = output(a);
  refuse_output_onto_input(target, {path});
  // Each pattern is named for the role that the saver gives its number.
  const std::string source =
      bfnt::format_text_source(bfnt::load_pattern_file(path), zav::pattern_role_name);
  bfnt::write_file_atomically(target, {reinterpret_cast<const uint8_t*>(source.data()), source.size()});
  return 0;
}


// Prints the report on stdout, worst findings first, then a line of counts. Only faults give
// status 1; a set with nothing but warnings and notes ends with 0.
int check(int argc, char** argv) {
  const Arguments a = parse_arguments(argc, argv, {}, {"--safe-mask"});
  const std::string dir = one_input(a, "DIR");
  // Every file of the set counts as an input here, since all of them are read below. Names that do
  // not exist cannot match the mask file and pass.
  if (const auto mask = a.get("--safe-mask")) {
    std::vector<std::string> files;
    for (const std::string_view name : zav::pattern_file_names)
      files.push_back((std::filesystem::path(dir) / std::string(name)).string());
    refuse_output_onto_input(*mask, files);
  }
  const bfnt::PatternSet set = bfnt::load_pattern_set(dir);
  const bfnt::CheckReport report = bfnt::check_pattern_set(set);
  for (const auto& f : report.faults) std::printf("%s\n", tr("fault: %s", {f}).c_str());
  for (const auto& c : report.causes) std::printf("%s\n", tr("likely cause: %s", {c}).c_str());
  for (const auto& w : report.warnings) std::printf("%s\n", tr("warning: %s", {w}).c_str());
  for (const auto& n : report.notes) std::printf("%s\n", tr("note: %s", {n}).c_str());
  // The mask is written whatever the report holds, so a set with faults still gets one.
  if (const auto mask = a.get("--safe-mask")) {
    const std::string text = bfnt::format_safe_planes(set, bfnt::safe_planes(set));
    bfnt::write_file_atomically(*mask, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  // Each mix of singular and plural is a whole message of its own, so a translation never has to
  // join fragments. Zero takes the plural: one fault and no warnings gives "1 fault, 0 warnings".
  const std::string faults = std::to_string(report.faults.size());
  const std::string warnings = std::to_string(report.warnings.size());
  const std::string counts =
      report.faults.size() == 1
          ? (report.warnings.size() == 1 ? tr("1 fault, 1 warning") : tr("1 fault, %s warnings", {warnings}))
          : (report.warnings.size() == 1 ? tr("%s faults, 1 warning", {faults})
                                         : tr("%s faults, %s warnings", {faults, warnings}));
  std::printf("%s\n", counts.c_str());
  return report.faults.empty() ? 0 : 1;
}

// "YYYY-MM-DD HH:MM:SS", the local time the machine starts at.
zav::machine::CalendarTime to_time(const std::string& text) {
  // Reads one fixed-width field and checks the character behind it: the month is at 5 with length
  // 2, so text[7] must be '-'. The last field passes 0 for `after`, which skips that test. Digits
  // must fill the width, so " 5" is refused where "05" is taken.
  const auto field = [&](std::size_t at, std::size_t length, char after, int low, int high) {
    if (text.size() < at + length || (after && (text.size() <= at + length || text[at + length] != after)))
      usage_error("--time \"" + text + "\" is not \"YYYY-MM-DD HH:MM:SS\"");
    return to_int("--time", text.substr(at, length), low, high);
  };
  // Nineteen characters is the full form; with the length fixed, nothing can follow the seconds.
  if (text.size() != 19) usage_error("--time \"" + text + "\" is not \"YYYY-MM-DD HH:MM:SS\"");
  zav::machine::CalendarTime t;
  t.year = field(0, 4, '-', 1980, 2099);
  t.month = field(5, 2, '-', 1, 12);
  t.day = field(8, 2, ' ', 1, 31);
  t.hour = field(11, 2, ':', 0, 23);
  t.minute = field(14, 2, ':', 0, 59);
  t.second = field(17, 2, 0, 0, 59);
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
  // The month has been held to 1 to 12 by now, which keeps the index inside the table. 2024-02-29
  // passes, as 28 + 1 allows it; 2023-02-29 does not.
  if (t.day > days[t.month - 1] + (t.month == 2 && leap ? 1 : 0))
    usage_error("--time \"" + text + "\" names a day the month does not have");
  return t;
}

// Ends with 0 when no frame differs, 1 when some do, and 2 when the comparison could not be
// completed, so a run that broke off is not taken for a match.
int trails(int argc, char** argv) {
  const Arguments a =
      parse_arguments(argc, argv, {"--speed-up", "--benchmark"}, {"--frames", "--time"});
  zav::harness::CompareOptions options;
  options.dir = one_input(a, "DIR");
  // The set is read here first, so that a missing or broken file is named plainly.
  bfnt::load_pattern_set(options.dir.string());
  // The default goes through the same conversion as a given value. Without --time, options.start
  // keeps its initial value.
  options.frames = to_int("--frames", a.get("--frames").value_or("3000"), 1, 10000000);
  if (const auto t = a.get("--time")) options.start = to_time(*t);
  options.speed_up = a.has("--speed-up");
  options.benchmark = a.has("--benchmark");
  const zav::harness::CompareReport report = zav::harness::compare_frame_clears(options);
  // Tested before the frame count, because a saver that failed may also have shown too few frames,
  // and its status and output explain more.
  if (report.exit_status != 0) {
    const std::string status = std::to_string(report.exit_status);
    std::fprintf(stderr, "bfnt: %s",
                 (report.output.empty() ? tr("the saver ended with status %s", {status})
                                        : tr("the saver ended with status %s: %s", {status, report.output}))
                     .c_str());
    // The saver's output may already end its line; a newline is added only if it does not. The
    // empty test comes first because back() needs at least one character.
    if (report.output.empty() || report.output.back() != '\n') std::fputc('\n', stderr);
    return 2;
  }
  // report.frames is the smaller count of the two runs, so one run ending early is enough to get
  // here.
  if (report.frames < options.frames) {
    std::fprintf(stderr, "bfnt: %s\n",
                 tr("the saver showed only %s of %s frames",
                    {std::to_string(report.frames), std::to_string(options.frames)})
                     .c_str());
    return 2;
  }
  // report.first holds details for the first few differing frames only, while report.differing
  // counts them all, so fewer lines than that count can appear.
  for (const zav::harness::FrameDifference& d : report.first)
    std::printf("frame %d: %d %s, the first at (%d, %d): %06X, not %06X\n", d.frame, d.pixels,
                d.pixels == 1 ? "pixel differs" : "pixels differ", d.x, d.y, d.saver, d.cleared);
  std::printf("%d of %d %s %s from a run that clears all four planes\n", report.differing,
              report.frames, report.frames == 1 ? "frame" : "frames",
              report.differing == 1 ? "differs" : "differ");
  return report.differing == 0 ? 0 : 1;
}

}  // namespace

// Sets up the translation before anything is printed, then picks the command by its first word.
// Status 2 stands for every failure, which leaves 1 to `check` and `trails` for what they find.
int main(int argc, char** argv) {
  std::error_code ec;
  // On Linux this link leads to the running executable. If it cannot be read, ec is set and an
  // empty folder is passed on instead of an exception ending the program outside the try block.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  zav::host::gettext_translation(ec ? std::filesystem::path{} : executable.parent_path(),
                                 ZAV_INSTALLED_LOCALE_DIR);
  // Without a command the usage is an error message, on stderr with status 2; when asked for
  // below, it is the result, on stdout with status 0.
  if (argc < 2) {
    std::fputs(tr(usage).c_str(), stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(tr(usage).c_str(), stdout);
    return 0;
  }
  if (command == "--version") {
    std::fputs("bfnt " ZAV_VERSION "\n", stdout);
    return 0;
  }
  try {
    if (command == "build") return build(argc, argv);
    if (command == "info") return info(argc, argv);
    if (command == "sheet") return sheet(argc, argv, false);
    if (command == "export") return sheet(argc, argv, true);
    if (command == "text") return text(argc, argv);
    if (command == "check") return check(argc, argv);
    if (command == "trails") return trails(argc, argv);
    // Reached only when no command matched; it throws into the handler below, so control does not
    // run past the try block.
    usage_error(tr("unknown command \"%s\"", {command}));
  } catch (const bfnt::Error& e) {
    std::fprintf(stderr, "bfnt: %s\n", e.what());
    return 2;
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to stand before that one;
    // otherwise the general handler would print the library's own text instead of this message.
    std::fprintf(stderr, "bfnt: %s\n", tr("out of memory").c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bfnt: %s\n", e.what());
    return 2;
  } catch (...) {
    std::fprintf(stderr, "bfnt: %s\n", tr("stopped by an unknown fault").c_str());
    return 2;
  }
}
