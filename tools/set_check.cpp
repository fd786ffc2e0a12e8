#include "set_check.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "app/pattern_set.h"
#include "machine/machine.h"
#include "pattern_sheets.h"
#include "scene/clock_display.h"
#include "scene/landscape.h"
#include "scene/sky.h"
#include "scene/wanderer.h"
#include "tool_messages.h"
#include "host/translation.h"

namespace bfnt {

using zav::host::translatable;

namespace {

// Where the patterns of a set go: digits first, then the sun and moon, the landscape columns,
// the title, the wanderer's kinds and its erase block.
constexpr int first_digit = zav::first_digit_pattern;
constexpr int sun = zav::sun_pattern;
constexpr int moon = zav::moon_pattern;
constexpr int first_column = zav::first_landscape_pattern;
constexpr int column_values = zav::landscape_values;  // value v shows pattern first_column + v
constexpr int title = zav::title_pattern;
constexpr int erase_block = zav::erase_pattern;
constexpr int pattern_count = zav::required_patterns;
constexpr int layers = zav::layer_count;

// The screen: 640 x 400 of 80-byte lines; each plane window holds 32 KB, so drawing may run up
// to 768 bytes past the last line. A pattern pixel at (x + c, y + r) lands at linear pixel
// 640 (y + r) + x + c: a pixel right of column 639 shows at the left of the next line.
constexpr int screen_width = zav::machine::Machine::screen_width;
constexpr int screen_height = zav::machine::Machine::screen_height;
constexpr int window_pixels = 32768 * 8;
constexpr int ground_line = zav::ground_line;
constexpr int left_strip = zav::clock_strip_width;  // filled in every frame, then the clock
constexpr int digit_room = screen_height - zav::clock_lowest_line;  // lines below the clock

bool layer_draws(int layer, int value) { return zav::column_values(layer).holds(value); }
int column_top(int layer, int value) { return zav::column_top(layer, static_cast<int16_t>(value)); }
const zav::LayerRow& layer_row(int layer) { return zav::LayerTable[static_cast<std::size_t>(layer)]; }

constexpr int lines = window_pixels / screen_width + 1;  // every line a pattern can reach

const SetPattern& column_pattern(const PatternSet& set, int value) {
  return set.patterns[static_cast<std::size_t>(first_column + value)];
}

// A set of linear pixels (640 a line) through the plane window, 64 to a word.
using Pixels64 = std::vector<uint64_t>;
constexpr std::size_t words = window_pixels / 64;

// into |= from moved `shift` pixels on (to the right, and down past the end of a line).
void or_moved(Pixels64& into, const Pixels64& from, int shift) {
  const auto whole = static_cast<std::size_t>(shift / 64);
  const int bits = shift % 64;
  for (std::size_t i = words; i-- > whole;) {
    uint64_t w = from[i - whole] << bits;
    if (bits && i > whole) w |= from[i - whole - 1] >> (64 - bits);
    into[i] |= w;
  }
}

bool has(const Pixels64& set, long at) {
  return (set[static_cast<std::size_t>(at) / 64] >> (at % 64) & 1) != 0;
}

// The scroll offsets a layer takes, and so the places its columns start at, are the multiples
// of this step: the offset starts at 0 and moves by the speed, less the width on a shift.
int layer_step(int i) { return std::gcd(int{layer_row(i).speed}, int{layer_row(i).width}); }

// Pixels that layer i covers with an opaque pixel in every frame: for every scroll offset it
// takes, some column covers the pixel whatever value that column has. (The columns' values
// are drawn one by one, so "some column covers it whatever the values" is exactly "whatever
// the values, some column covers it".)
Pixels64 layer_guarantee(const PatternSet& set, int i) {
  const zav::LayerRow& layer = layer_row(i);
  int widest = 0;
  const zav::ColumnValues values = zav::column_values(i);
  for (int v = values.lowest; v <= values.highest; ++v)
    widest = std::max(widest, column_pattern(set, v).width);
  // Where a column at x = 0 covers the screen whatever its value.
  Pixels64 footprint(words, 0);
  for (int y = 0; y < lines; ++y)
    for (int c = 0; c < widest; ++c) {
      bool all = true;
      for (int v = values.lowest; v <= values.highest && all; ++v) {
        const SetPattern& p = column_pattern(set, v);
        const int r = y - column_top(i, v);
        all = c < p.width && r >= 0 && r < p.height && p.opaque(c, r);
      }
      const long at = 640L * y + c;
      if (all && at < window_pixels)
        footprint[static_cast<std::size_t>(at) / 64] |= uint64_t{1} << (at % 64);
    }
  Pixels64 guaranteed(words, ~uint64_t{0});
  Pixels64 covered(words);
  for (int s = 0; s < layer.width; s += layer_step(i)) {
    std::fill(covered.begin(), covered.end(), 0);
    for (int j = 0; j < layer.columns; ++j) or_moved(covered, footprint, s + j * layer.width);
    for (std::size_t k = 0; k < words; ++k) guaranteed[k] &= covered[k];
  }
  return guaranteed;
}

// What the landscape draws over again in every frame: by each layer, by any layer, and by the
// layers after each one (which cover it later in the same frame).
struct Coverage {
  std::vector<Pixels64> layer;  // layer i's own guarantee
  std::vector<Pixels64> later;  // the union of the guarantees of layers i + 1 to 9
  Pixels64 any;

  explicit Coverage(const PatternSet& set)
      : layer(layers), later(layers, Pixels64(words, 0)), any(words, 0) {
    for (int i = 0; i < layers; ++i) layer[static_cast<std::size_t>(i)] = layer_guarantee(set, i);
    for (int i = layers - 1; i-- > 0;)
      for (std::size_t k = 0; k < words; ++k)
        later[static_cast<std::size_t>(i)][k] =
            later[static_cast<std::size_t>(i) + 1][k] | layer[static_cast<std::size_t>(i) + 1][k];
    for (std::size_t k = 0; k < words; ++k) any[k] = later[0][k] | layer[0][k];
  }
};

// Counts of "bad" pixels along chains of equal steps: bad(at) + bad(at - step) + ..., so that
// whether any of the places a column may start at is bad is one subtraction.
class ChainCount {
 public:
  template <typename Bad>
  ChainCount(int step, Bad bad) : step_(step), prefix_(window_pixels) {
    for (int at = 0; at < window_pixels; ++at)
      prefix_[static_cast<std::size_t>(at)] =
          (bad(at) ? 1 : 0) + (at >= step ? prefix_[static_cast<std::size_t>(at - step)] : 0);
  }
  // Whether any of first, first + step, ..., first + (n - 1) x step is bad; places past the
  // window are never drawn.
  bool any(long first, long n) const {
    if (first >= window_pixels) return false;
    const long last = std::min(first + (n - 1) * step_, first + (window_pixels - 1 - first) / step_ * step_);
    const int before = first >= step_ ? prefix_[static_cast<std::size_t>(first - step_)] : 0;
    return prefix_[static_cast<std::size_t>(last)] > before;
  }

 private:
  long step_;
  std::vector<int> prefix_;
};

// "pattern 11 (sun)": the number and the role that the scene gives it.
std::string named(int index) {
  return tr("pattern %s (%s)", {std::to_string(index), zav::pattern_role_name(index)});
}

std::string where(int index, int x, int y) {
  return tr("%s pixel (%s, %s)", {named(index), std::to_string(x), std::to_string(y)});
}

bool too_few(const PatternSet& set) { return set.patterns.size() < static_cast<std::size_t>(pattern_count); }

std::vector<std::vector<uint8_t>> safe_planes(const PatternSet& set, const Coverage& coverage) {
  std::vector<std::vector<uint8_t>> result(column_values);
  if (too_few(set)) return result;
  const auto line_of = [](int at) { return at / screen_width; };
  const auto in_left_strip = [](int at) { return at % screen_width < left_strip; };
  for (int i = 0; i < layers; ++i) {
    const zav::LayerRow& layer = layer_row(i);
    const int step = layer_step(i);
    // Green stays unless something writes that pixel again in every frame: the landscape, or
    // the left strip's fill. Lines from 400 on are never shown.
    const ChainCount green_stays(step, [&](int at) {
      return line_of(at) < screen_height && !in_left_strip(at) && !has(coverage.any, at);
    });
    // Intensity stays unless a pattern writes that pixel again in every frame (the strip fill
    // leaves it), and in the left strip it shows at once unless a later layer covers it.
    const Pixels64& later = coverage.later[static_cast<std::size_t>(i)];
    const ChainCount intensity_stays(step, [&](int at) {
      if (line_of(at) >= screen_height) return false;
      return in_left_strip(at) ? !has(later, at) : !has(coverage.any, at);
    });
    const long places = (layer.columns * layer.width + step - 1) / step;
    for (int v = zav::column_values(i).lowest; v <= zav::column_values(i).highest; ++v) {
      const SetPattern& p = column_pattern(set, v);
      std::vector<uint8_t>& safe = result[static_cast<std::size_t>(v)];
      if (safe.empty()) safe.assign(static_cast<std::size_t>(p.width * p.height), 2);
      for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
          uint8_t& level = safe[static_cast<std::size_t>(r * p.width + c)];
          const long first = 640L * (column_top(i, v) + r) + c;
          if (green_stays.any(first, places)) level = 0;
          else if (level > 1 && intensity_stays.any(first, places)) level = 1;
        }
    }
  }
  return result;
}

}  // namespace

std::vector<std::vector<uint8_t>> safe_planes(const PatternSet& set) {
  if (too_few(set)) return std::vector<std::vector<uint8_t>>(column_values);
  return safe_planes(set, Coverage(set));
}

std::string format_safe_planes(const PatternSet& set, const std::vector<std::vector<uint8_t>>& safe) {
  std::string out =
      "# 2: a landscape pixel that may carry green and intensity; 1: green only; 0: neither\n";
  for (int v = 0; v < column_values && !safe[static_cast<std::size_t>(v)].empty(); ++v) {
    const SetPattern& p = column_pattern(set, v);
    out += "pattern " + std::to_string(first_column + v) + "\n";
    for (int r = 0; r < p.height; ++r) {
      for (int c = 0; c < p.width; ++c)
        out += static_cast<char>('0' + safe[static_cast<std::size_t>(v)][static_cast<std::size_t>(r * p.width + c)]);
      out += '\n';
    }
  }
  return out;
}

namespace {

const SetPattern& pattern(const PatternSet& set, int index) {
  return set.patterns[static_cast<std::size_t>(index)];
}

// Pixels of a pattern whose colour breaks a rule, reported once with the first and a count.
template <typename Bad>
void each_pixel(const PatternSet& set, int index, Bad bad, const std::string& rule,
                std::vector<std::string>& into) {
  const SetPattern& p = pattern(set, index);
  int count = 0, fx = 0, fy = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.opaque(x, y) && bad(p.at(x, y), x, y) && count++ == 0) fx = x, fy = y;
  if (count > 0)
    into.push_back(tr("%s and %s more: %s", {where(index, fx, fy), std::to_string(count - 1), rule}));
}

// Palette entries that no drawn pattern uses (the sky's entry 0 and the ground's are shown of
// the saver's own accord).
void check_palette(const PatternSet& set, CheckReport& report) {
  if (set.palette_file.empty())
    report.warnings.push_back(tr("no file carries a palette: the saver shows the standard colours"));
  else
    report.notes.push_back(tr("palette from %s", {set.palette_file}));
  std::array<bool, 16> used{};
  used[0] = used[zav::ground_colour] = true;
  for (std::size_t index = 0; index < set.patterns.size(); ++index) {
    const zav::PatternRole role = zav::pattern_role(static_cast<int>(index));
    if (role == zav::PatternRole::not_drawn || role == zav::PatternRole::extra) continue;
    const SetPattern& p = set.patterns[index];
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
      if (p.pixels[i] != p.transparent) used[p.pixels[i]] = true;
  }
  std::string unused;
  for (std::size_t c = 0; c < 16; ++c)
    if (!used[c]) unused += (unused.empty() ? "" : ", ") + std::to_string(c);
  if (!unused.empty())
    report.notes.push_back(tr("palette entries used by no pattern that the saver draws: %s", {unused}));
}

// The clock's digits and the pictures in the sky, which nothing draws over again.
void check_digits_and_sky(const PatternSet& set, CheckReport& report) {
  for (int d = 0; d < 10; ++d) {
    const int index = first_digit + d;
    each_pixel(set, index, [](uint8_t c, int, int) { return (c & 8) != 0; },
               tr("a digit uses intensity, which the left strip fill does not clear"), report.faults);
    if (pattern(set, index).width > zav::clock_digit_spacing)
      report.warnings.push_back(tr("%s is wider than the %s pixels between digits",
                                   {named(index), std::to_string(zav::clock_digit_spacing)}));
    if (pattern(set, index).height > digit_room)
      report.warnings.push_back(
          tr("%s is taller than %s lines: at the clock's lowest place it runs off the screen",
             {named(index), std::to_string(digit_room)}));
  }
  for (int index : {sun, moon, title})
    each_pixel(set, index, [](uint8_t c, int, int) { return c > 3; },
               tr("the sky is cleared in the blue and red planes only, so only colours 0 to 3 "
                  "leave no trail"),
               report.faults);
}

// Each column against the layers that draw it: wide enough to leave no gap, reaching the ground.
void check_column_shapes(const PatternSet& set, CheckReport& report) {
  for (int v = 0; v < column_values; ++v) {
    const int index = first_column + v;
    const SetPattern& p = pattern(set, index);
    for (int i = 0; i < layers; ++i) {
      if (!layer_draws(i, v)) continue;
      const zav::LayerRow& layer = layer_row(i);
      if (p.width < layer.width)
        report.faults.push_back(
            tr("%s is %s pixels wide; layer %s places its columns %s apart, leaving gaps",
               {named(index), std::to_string(p.width), std::to_string(i), std::to_string(layer.width)}));
      const int bottom = column_top(i, v) + p.height - 1;
      if (bottom < ground_line - 1)
        report.faults.push_back(
            tr("%s in layer %s ends at line %s: sky shows between it and the ground from line %s",
               {named(index), std::to_string(i), std::to_string(bottom), std::to_string(ground_line)}));
    }
  }
}

// Green and intensity in the columns against where the landscape is drawn again in every frame.
void check_column_colours(const PatternSet& set, CheckReport& report) {
  const Coverage coverage(set);
  // Above the ground line nothing but the landscape keeps the sky from showing through.
  for (int x = left_strip; x < screen_width; ++x)
    if (!has(coverage.any, (ground_line - 1) * screen_width + x)) {
      report.warnings.push_back(
          tr("at (%s, %s) the sky may show between the landscape and the ground: no layer covers "
             "it in every frame",
             {std::to_string(x), std::to_string(ground_line - 1)}));
      break;
    }
  const std::vector<std::vector<uint8_t>> safe = safe_planes(set, coverage);
  for (int v = 0; v < column_values; ++v) {
    const auto& ok = safe[static_cast<std::size_t>(v)];
    const int index = first_column + v;
    const SetPattern& p = pattern(set, index);
    const auto level = [&](int x, int y) { return ok[static_cast<std::size_t>(y * p.width + x)]; };
    each_pixel(set, index, [&](uint8_t c, int x, int y) { return (c & 4) != 0 && level(x, y) < 1; },
               tr("green where a later frame may not cover it again: it would stay as a trail"),
               report.faults);
    each_pixel(set, index, [&](uint8_t c, int x, int y) { return (c & 8) != 0 && level(x, y) < 2; },
               tr("intensity where a later frame may not draw over it again, or where it would "
                  "show in the left strip, whose fill leaves intensity: a trail risk"),
               report.faults);
    each_pixel(set, index, [](uint8_t c, int, int) { return (c & 3) == 0; },
               tr("with \"/S\" this colour shows as the sky (colour 0)"), report.notes);
    if (std::none_of(p.pixels.begin(), p.pixels.end(),
                     [&](uint8_t c) { return c != p.transparent && c != 0; }))
      report.warnings.push_back(
          tr("%s has no pixel but colour 0, the sky's colour: drawn in the landscape it vanishes "
             "into the sky",
             {named(index)}));
  }
}

// The wanderers and the block that erases them.
void check_wanderers(const PatternSet& set, CheckReport& report) {
  const SetPattern& erase = pattern(set, erase_block);
  each_pixel(set, erase_block, [](uint8_t c, int, int) { return c != 0; },
             tr("the erase block must be colour 0 throughout"), report.faults);
  const int kinds = zav::pattern_role_range(zav::PatternRole::wanderer).count;
  for (int kind = 1; kind <= kinds; ++kind) {
    const int index = zav::wanderer_pattern(kind);
    const SetPattern& p = pattern(set, index);
    int right = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.opaque(x, y)) right = std::max(right, x), bottom = std::max(bottom, y);
    // The erase covers 8 + its own size from the position rounded down to a multiple of 8.
    if (right > erase.width || bottom > erase.height)
      report.faults.push_back(
          tr("%s reaches past what the erase block (%s x %s) wipes: it would leave trails",
             {named(index), std::to_string(erase.width), std::to_string(erase.height)}));
    each_pixel(set, index, [](uint8_t c, int, int) { return (c & 8) != 0; },
               tr("a wanderer's intensity shows through the left strip as it passes behind it"),
               report.warnings);
    const int lowest = zav::WandererKindTable[static_cast<std::size_t>(kind)].lowest_line;
    if (lowest + bottom >= screen_height)
      report.notes.push_back(tr("%s runs to line %s at its lowest place",
                                {named(index), std::to_string(lowest + bottom)}));
  }
}

// Faults at the top-left pixel of patterns of one file whose top-left pixels share a colour
// that is not transparent: a sheet built without its transparent colour shows this, its cells'
// background drawn as opaque blocks.
void name_likely_causes(const PatternSet& set, CheckReport& report) {
  std::vector<std::string> files;
  for (const SetPattern& p : set.patterns)
    if (std::find(files.begin(), files.end(), p.file) == files.end()) files.push_back(p.file);
  for (const std::string& file : files) {
    std::vector<uint8_t> corners;
    int at_corner = 0;
    uint8_t transparent = 0;
    for (std::size_t index = 0; index < set.patterns.size(); ++index) {
      const SetPattern& p = set.patterns[index];
      if (p.file != file || p.pixels.empty()) continue;
      corners.push_back(p.pixels[0]);
      transparent = p.transparent;
      const std::string corner = where(static_cast<int>(index), 0, 0) + " ";
      at_corner += static_cast<int>(std::count_if(report.faults.begin(), report.faults.end(),
                                                  [&](const std::string& f) { return f.starts_with(corner); }));
    }
    const auto background = opaque_background(corners, transparent);
    if (!background || at_corner == 0) continue;
    const std::string colour = std::to_string(background->colour);
    // One sentence for one fault and one for several: a count's words differ in English.
    const char* cause =
        at_corner == 1
            ? translatable("%1$s: %2$s of its %3$s patterns have colour %4$s at their top-left pixel, "
                           "where %5$s fault lies, and its transparent colour is %6$s: if colour %4$s "
                           "is their background, the file was built without its transparent colour "
                           "(bfnt build SHEET -o FILE --transparent %4$s)")
            : translatable("%1$s: %2$s of its %3$s patterns have colour %4$s at their top-left pixel, "
                           "where %5$s faults lie, and its transparent colour is %6$s: if colour %4$s "
                           "is their background, the file was built without its transparent colour "
                           "(bfnt build SHEET -o FILE --transparent %4$s)");
    report.causes.push_back(tr(cause, {file, std::to_string(background->patterns),
                                       std::to_string(corners.size()), colour,
                                       std::to_string(at_corner), std::to_string(transparent)}));
  }
}

}  // namespace

CheckReport check_pattern_set(const PatternSet& set) {
  CheckReport report;
  if (too_few(set)) {
    report.faults.push_back(tr("the set holds %s patterns; the saver needs patterns 0 to %s",
                               {std::to_string(set.patterns.size()),
                                std::to_string(pattern_count - 1)}));
    return report;
  }
  if (set.patterns.size() > static_cast<std::size_t>(pattern_count))
    report.notes.push_back(tr("patterns %s to %s are loaded but never drawn",
                              {std::to_string(pattern_count),
                               std::to_string(set.patterns.size() - 1)}));
  check_palette(set, report);
  check_digits_and_sky(set, report);
  check_column_shapes(set, report);
  check_column_colours(set, report);
  check_wanderers(set, report);
  name_likely_causes(set, report);
  return report;
}

}  // namespace bfnt
