/*
 * Turns a PatternFile into pictures and one kind of picture back into a PatternFile. Export writes
 * the pattern pixels as palette indices and puts the other header fields into text entries; import
 * reads those entries back, so a key or value format changed on one side must change on the other.
 * An import runs in a fixed order: command-line settings are merged with the picture's, the header
 * fields are checked, the cells are cut, and only then is the finished file checked. The later
 * steps divide by and index with what the earlier ones checked. Bad input ends the import with an
 * Error, while doubts go to the optional warnings list.
 */
#include "pattern_sheets.h"
#include "tool_messages.h"
#include "host/translation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace bfnt {

using zav::host::translatable;

namespace {

// Packs a colour as 0xRRGGBB. Multiplying the kept four bits by 17 spreads 0 to 15 over 0 to 255:
// 0x3C gives 3 * 17 = 0x33, and 0xFF stays 0xFF.
uint32_t rgb(const Rgb& c) {
  // The hardware keeps the top four bits of each byte; show what it would show.
  const auto level = [](uint8_t b) { return static_cast<uint32_t>((b >> 4) * 17); };
  return level(c.red) << 16 | level(c.green) << 8 | level(c.blue);
}

// Digits of three by five dots, for the numbers over the cells.
constexpr std::array<uint16_t, 10> digit_glyphs = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'011'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111};

// Draws the decimal digits with (x, y) as the top-left corner of the first one, each glyph dot
// becoming a square of `dot` pixels. It does no clipping of its own, so the caller leaves the
// room.
void draw_number(RgbImage& image, int x, int y, int dot, unsigned number, uint32_t colour) {
  const std::string text = std::to_string(number);
  for (char ch : text) {
    const uint16_t glyph = digit_glyphs[static_cast<std::size_t>(ch - '0')];
    // A glyph's highest bit, 14, is its top-left dot and bit 0 its bottom-right: row 1, column 0
    // is bit 14 - 3 - 0 = 11.
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph >> (14 - row * 3 - col) & 1)
          for (int dy = 0; dy < dot; ++dy)
            for (int dx = 0; dx < dot; ++dx) image.at(x + col * dot + dx, y + row * dot + dy) = colour;
    // Three dots of digit and one of gap.
    x += 4 * dot;
  }
}

// Takes the string only if all of it is one decimal int: "", " 5", "+5", "12x" and a number too
// large for int give nullopt. "-5" is accepted, so range checks are left to the callers.
std::optional<int> parse_int(const std::string& s) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

RgbImage draw_contact_sheet(const PatternFile& file, const Palette& palette) {
  constexpr uint32_t background = 0x202020, label = 0xE0E0E0;
  constexpr uint32_t check_dark = 0x808080, check_light = 0xA8A8A8;
  // Small patterns are magnified more: a longer side of 16 gives 12, held to 8; 64 gives 3; 255
  // gives 0, raised to 1.
  const int scale = std::clamp(192 / std::max(file.width, file.height), 1, 8);
  const int dot = 2;                  // label dot size
  const int label_height = 5 * dot + 6;
  // For 16 x 16 patterns at scale 8 a cell is 136 wide and 128 + 16 + 4 = 148 high, so a row of
  // the sheet takes 1024 / 136 = 7 cells.
  const int cell_w = file.width * scale + 8, cell_h = file.height * scale + label_height + 4;
  const int count = static_cast<int>(file.patterns.size());
  const int columns = std::min(count, std::max(1, 1024 / cell_w));
  // Division rounded up, so that a part-filled last row counts: 20 patterns in 7 columns need 26 /
  // 7 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  RgbImage image(columns * cell_w + 4, rows * cell_h + 4, background);
  for (int p = 0; p < count; ++p) {
    const int cx = 4 + p % columns * cell_w, cy = 4 + p / columns * cell_h;
    draw_number(image, cx, cy + 2, dot, file.first_number + static_cast<unsigned>(p), label);
    const int top = cy + label_height;
    for (int y = 0; y < file.height * scale; ++y)
      for (int x = 0; x < file.width * scale; ++x) {
        const uint8_t c = file.pixel(static_cast<std::size_t>(p), x / scale, y / scale);
        uint32_t colour = rgb(palette[c]);
        // The test is on the colour number, not on the colour: another entry with the same RGB is
        // still drawn solid. The checks are 4 sheet pixels wide at every scale.
        if (c == file.transparent) colour = ((x / 4 + y / 4) & 1) ? check_light : check_dark;
        image.at(cx + x, top + y) = colour;
      }
  }
  return image;
}

IndexedImage export_pattern_sheet(const PatternFile& file, const Palette& palette) {
  const int count = static_cast<int>(file.patterns.size());
  // A pattern wider than 512 would give 0 columns, hence the lower bound of 1. At width 16 there
  // are up to 32 columns.
  const int columns = std::min(count, std::max(1, 512 / file.width));
  const int rows = (count + columns - 1) / columns;
  IndexedImage image;
  image.width = columns * file.width;
  image.height = rows * file.height;
  // Cells after the last pattern keep this fill. With 40 patterns of width 16 the sheet has 2 rows
  // of 32 cells, the last 24 of them blank; bfnt-count keeps import from taking those as patterns.
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, file.transparent);
  image.palette.assign(palette.begin(), palette.end());
  for (int p = 0; p < count; ++p) {
    const int cx = p % columns * file.width, cy = p / columns * file.height;
    for (int y = 0; y < file.height; ++y)
      for (int x = 0; x < file.width; ++x)
        image.pixels[static_cast<std::size_t>(cy + y) * image.width + cx + x] =
            file.pixel(static_cast<std::size_t>(p), x, y);
  }
  image.text["bfnt-size"] = std::to_string(file.width) + "x" + std::to_string(file.height);
  image.text["bfnt-transparent"] = std::to_string(file.transparent);
  image.text["bfnt-first"] = std::to_string(file.first_number);
  image.text["bfnt-count"] = std::to_string(count);
  // Records only whether the file had a palette block of its own. The picture and bfnt-colours
  // carry the palette passed in either way.
  image.text["bfnt-palette"] = file.palette ? "yes" : "no";
  // Repeats the PNG's palette as text, which import prefers, so the numbering holds even if the
  // palette itself is later reordered.
  image.text["bfnt-colours"] = format_colours(palette);
  return image;
}

std::string format_colours(const Palette& palette) {
  std::string out;
  for (const Rgb& c : palette) {
    // Six digits and the terminating zero take 7 of the 8 bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.red, c.green, c.blue);
    if (!out.empty()) out += ' ';
    out += hex;
  }
  return out;
}

// Reads back what format_colours writes, with any number of spaces around the colours, or none.
// Hex digits may be of either case; fewer or more colours than the palette holds give nullopt.
std::optional<Palette> parse_colours(const std::string& text) {
  Palette palette{};
  std::size_t at = 0;
  for (Rgb& c : palette) {
    while (at < text.size() && text[at] == ' ') ++at;
    unsigned value = 0;
    // The window is at most six characters and has to be used up, so "3C4C" at the end of the text
    // or "3C4 8C" in the middle is refused rather than read as a shorter number.
    const auto [end, error] =
        std::from_chars(text.data() + at, text.data() + std::min(text.size(), at + 6), value, 16);
    if (error != std::errc{} || end != text.data() + at + 6) return std::nullopt;
    c = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
         static_cast<uint8_t>(value)};
    at += 6;
  }
  while (at < text.size() && text[at] == ' ') ++at;
  // Anything left over, such as a seventeenth colour, refuses the whole text.
  if (at != text.size()) return std::nullopt;
  return palette;
}

namespace {

// The settings that the sheet's text chunks give. A setting given twice, or one that does not
// read, is refused: which of two values was meant cannot be told.
SheetSettings settings_from_chunks(const ColourImage& image, const std::string& name,
                                   std::string& colours_from) {
  // Stepping by upper_bound visits each distinct key once. Repeated keys without the bfnt- prefix
  // are let through.
  for (auto it = image.text.begin(); it != image.text.end(); it = image.text.upper_bound(it->first))
    if (it->first.starts_with("bfnt-") && image.text.count(it->first) > 1) {
      // Equal keys are neighbours in the ordered container, and the count above 1 ensures that
      // there is a next one.
      const auto second = std::next(it);
      throw Error(tr("%s: setting %s is given twice (\"%s\" and \"%s\"): keep one",
                     {name, it->first, it->second, second->second}));
    }
  const auto chunk = [&](const char* key) -> const std::string* {
    const auto it = image.text.find(key);
    return it == image.text.end() ? nullptr : &it->second;
  };
  SheetSettings s;
  const auto number = [&](const char* key, std::optional<int>& into) {
    if (const std::string* v = chunk(key)) {
      into = parse_int(*v);
      if (!into) throw Error(tr("%s: setting %s \"%s\" is not a number", {name, key, *v}));
    }
  };
  if (const std::string* v = chunk("bfnt-size")) {
    const std::size_t x = v->find('x');
    // Split at the first 'x': "16x16x2" leaves "16x2" as the height, which parse_int refuses.
    s.width = x == std::string::npos ? std::nullopt : parse_int(v->substr(0, x));
    s.height = x == std::string::npos ? std::nullopt : parse_int(v->substr(x + 1));
    if (!s.width || !s.height)
      throw Error(tr("%s: setting bfnt-size \"%s\" is not WIDTHxHEIGHT", {name, *v}));
  }
  number("bfnt-transparent", s.transparent);
  number("bfnt-first", s.first_number);
  number("bfnt-count", s.count);
  // Any value but exactly "no" counts as yes.
  if (const std::string* v = chunk("bfnt-palette")) s.palette = *v != "no";
  if (const std::string* v = chunk("bfnt-colours")) {
    s.colours = parse_colours(*v);
    // A malformed bfnt-colours stops the import; it does not fall back to the PNG's palette.
    if (!s.colours) throw Error(tr("%s: bfnt-colours \"%s\" is not 16 colours RRGGBB", {name, *v}));
    colours_from = "bfnt-colours";
  } else if (!image.palette.empty()) {
    Palette own{};  // entries the PNG lacks are black
    for (std::size_t i = 0; i < 16 && i < image.palette.size(); ++i) own[i] = image.palette[i];
    s.colours = own;
    // Has to stay the untranslated text: settings_for compares it with the same literal to decide
    // on its warning, and cut_cells translates it for display. Change both literals together.
    colours_from = translatable("the PNG's palette");  // shown in the user's language
  }
  return s;
}

// The options, and the chunks where an option is missing; refused, naming every setting that
// neither gives, when the size or the colours are missing.
SheetSettings settings_for(const ColourImage& image, const std::string& name,
                           const SheetSettings& overrides, std::string& colours_from,
                           std::vector<std::string>* warnings) {
  std::string from_chunks;
  // The chunks are read even when the options give everything, so a malformed or repeated setting
  // is an error in that case too.
  const SheetSettings c = settings_from_chunks(image, name, from_chunks);
  SheetSettings s = overrides;
  // Width and height are filled in separately, so one may come from the options and the other from
  // bfnt-size.
  if (!s.width) s.width = c.width;
  if (!s.height) s.height = c.height;
  if (!s.transparent) s.transparent = c.transparent;
  if (!s.first_number) s.first_number = c.first_number;
  if (!s.count) s.count = c.count;
  if (!s.palette) s.palette = c.palette;
  if (s.colours) {
    colours_from = "--palette";
  } else {
    s.colours = c.colours;
    colours_from = from_chunks;
    // Paint programs squeeze a palette to the colours in use, in an order of their own.
    if (warnings && s.colours && from_chunks == "the PNG's palette" && image.palette.size() < 16)
      warnings->push_back(
          tr("%s: the colours come from the PNG's own palette of %s entries, which a paint "
             "program may have shortened or reordered; give --palette FILE.bft to take the set's "
             "colours",
             {name, std::to_string(image.palette.size())}));
  }
  std::vector<std::string> missing;
  const std::string size = tr("--size WIDTHxHEIGHT (the PNG has no bfnt-size)");
  const std::string palette =
      tr("--palette FILE.bft with the set's colours (the PNG has no palette and no bfnt-colours)");
  if ((!s.width || !s.height) && !s.colours)
    throw Error(tr("%s: settings missing: give %s and %s", {name, size, palette}));
  if (!s.width || !s.height) throw Error(tr("%s: settings missing: give %s", {name, size}));
  if (!s.colours) throw Error(tr("%s: settings missing: give %s", {name, palette}));
  // From here on width, height and colours are known to be set, and file_header and
  // import_pattern_sheet dereference them unchecked. The other settings may still be empty.
  return s;
}

// The file's header fields from the settings, each checked.
PatternFile file_header(const ColourImage& image, const std::string& name, const SheetSettings& s) {
  PatternFile file;
  file.width = *s.width;
  file.height = *s.height;
  if (file.width < 8 || file.width > max_dot_width || file.width % 8 != 0)
    throw Error(tr("%s: pattern width %s is not a multiple of 8 from 8 to 2040",
                   {name, std::to_string(file.width)}));
  if (file.height < 1 || file.height > max_dot_height)
    throw Error(tr("%s: pattern height %s is not from 1 to 255", {name, std::to_string(file.height)}));
  // Comes after the range checks, because a width or height of 0 would be a division by zero here.
  if (image.width % file.width != 0 || image.height % file.height != 0)
    throw Error(tr("%s: picture of %s x %s is not a whole number of %s x %s cells",
                   {name, std::to_string(image.width), std::to_string(image.height),
                    std::to_string(file.width), std::to_string(file.height)}));
  // Checked as an int before it is narrowed; a cast first would turn 256 into a valid-looking 0.
  const int transparent = s.transparent.value_or(0);
  if (transparent < 0 || transparent > 15)
    throw Error(tr("%s: transparent colour %s is not 0 to 15", {name, std::to_string(transparent)}));
  file.transparent = static_cast<uint8_t>(transparent);
  const int first = s.first_number.value_or(0);
  if (first < 0 || first > 0xFFFF) throw Error(tr("%s: first pattern number out of range", {name}));
  file.first_number = static_cast<uint16_t>(first);
  return file;
}

// Cuts `count` cells into patterns, each pixel taken by its colour.
void cut_cells(const ColourImage& image, const std::string& name, const Palette& colours,
               const std::string& colours_from, int count, PatternFile& file) {
  // Taken from the picture's width and not from export's 512-pixel rule, so a sheet laid out with
  // another number of columns reads as well.
  const int columns = image.width / file.width;
  // Colour to number; where two entries share a colour the lower number wins, unless the PNG's
  // own index names the other one.
  const auto key = [](uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | g << 8 | b; };
  std::unordered_map<uint32_t, uint8_t> number;
  // Runs from 15 down to 0, so the lower of two equal colours is written last and stays in the
  // map.
  for (std::size_t i = 16; i-- > 0;)
    number[key(colours[i].red, colours[i].green, colours[i].blue)] = static_cast<uint8_t>(i);
  for (int p = 0; p < count; ++p) {
    const int cx = p % columns * file.width, cy = p / columns * file.height;
    Pixels pixels(static_cast<std::size_t>(file.width) * file.height);
    for (int y = 0; y < file.height; ++y)
      for (int x = 0; x < file.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(cy + y) * image.width + cx + x;
        const Rgba& c = image.pixels[at];
        const auto hex = [&] {
          char text[16];
          std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
          return std::string(text);
        };
        // Always throws, so the code after a call to it is not reached.
        const auto refuse = [&](const std::string& what) {
          throw Error(tr("%s: cell %s (pattern %s) pixel (%s, %s), at (%s, %s) of the picture: %s",
                         {name, std::to_string(p), std::to_string(file.first_number + p),
                          std::to_string(x), std::to_string(y), std::to_string(cx + x),
                          std::to_string(cy + y), what}));
        };
        // Stands for pixels of alpha 0. An opaque pixel can end up with this number too, when its
        // colour is that of the transparent entry.
        uint8_t n = file.transparent;
        if (c.alpha == 0) {
          // transparent, whatever its colour
        } else if (c.alpha != 255) {
          refuse(tr("colour %s with alpha %s is partly transparent; use alpha 0 or 255",
                    {hex(), std::to_string(c.alpha)}));
        } else if (!image.indices.empty() && image.indices[at] < 16 &&
                   colours[image.indices[at]] == Rgb{c.red, c.green, c.blue}) {
          // Keeps twin colours apart: if entries 0 and 3 are both black, a black pixel of index 3
          // stays 3, where the map would give 0. In a reordered palette the index usually names
          // another colour in the set, the comparison fails and the map decides.
          n = image.indices[at];
        } else {
          const auto it = number.find(key(c.red, c.green, c.blue));
          if (it == number.end())
            refuse(tr("colour %s is none of the 16 colours of the palette (from %s)",
                      {hex(), tr(colours_from.c_str())}));
          n = it->second;
        }
        pixels[static_cast<std::size_t>(y) * file.width + x] = n;
      }
    file.patterns.push_back(std::move(pixels));
  }
}

}  // namespace

// Transparent corners are struck from the tally but still count in the total. Of 5 corners, 3 in
// one colour pass (6 > 5); of 4 corners, 2 do not (4 > 4 fails). More than half can be true of one
// colour only, so ties need no care, and an empty list gives nullopt.
std::optional<Background> opaque_background(const std::vector<uint8_t>& corners, uint8_t transparent) {
  std::array<int, 16> count{};
  for (const uint8_t c : corners) ++count[c & 15];
  count[transparent & 15] = 0;
  const auto most = std::max_element(count.begin(), count.end());
  if (*most < 2 || 2 * static_cast<std::size_t>(*most) <= corners.size()) return std::nullopt;
  return Background{static_cast<uint8_t>(most - count.begin()), *most};
}

PatternFile import_pattern_sheet(const ColourImage& image, const std::string& name,
                                 const SheetSettings& overrides, std::vector<std::string>* warnings) {
  std::string colours_from;
  const SheetSettings s = settings_for(image, name, overrides, colours_from, warnings);
  PatternFile file = file_header(image, name, s);
  // Both divisions are exact, as file_header has refused any other picture size.
  const int cells = image.width / file.width * (image.height / file.height);
  const int count = s.count.value_or(cells);
  if (count < 1 || count > cells)
    throw Error(tr("%s: %s patterns asked for, the picture has %s cells",
                   {name, std::to_string(count), std::to_string(cells)}));
  // The last number has to fit 16 bits: from 65530, 6 patterns end at 65535 and pass, 7 do not.
  // The sum is done in int and does not wrap.
  if (file.first_number + count - 1 > 0xFFFF)
    throw Error(tr("%s: %s patterns from number %s run past 65535; give --count or --first",
                   {name, std::to_string(count), std::to_string(file.first_number)}));
  // Needs the count checked first, since cut_cells indexes the picture's pixels without a bounds
  // check.
  cut_cells(image, name, *s.colours, colours_from, count, file);
  // With no transparent colour given, 0 is taken: a background in another colour then stays.
  if (warnings && !s.transparent) {
    std::vector<uint8_t> corners;
    // Each pattern has at least 8 x 1 pixels by now, so p[0] exists.
    for (const Pixels& p : file.patterns) corners.push_back(p[0]);
    if (const auto background = opaque_background(corners, file.transparent))
      warnings->push_back(tr(
          "%1$s: no transparent colour is given (no bfnt-transparent, no --transparent), so %2$s "
          "is taken; yet %3$s of the %4$s cells have colour %5$s at their top-left pixel: if that "
          "is their background, give --transparent %5$s",
          {name, std::to_string(file.transparent), std::to_string(background->patterns),
           std::to_string(corners.size()), std::to_string(background->colour)}));
  }
  // The colours were needed to read the pixels in any case; this decides only whether the file
  // carries them. With neither option nor chunk it does.
  if (s.palette.value_or(true)) file.palette = *s.colours;
  check_pattern_file(file, name);
  return file;
}

}  // namespace bfnt
