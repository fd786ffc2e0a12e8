// Patterns laid out on a picture.
//
// The contact sheet (`bfnt sheet`) is for looking: every pattern magnified in a cell of its own
// with its number above it, transparent pixels checkered, in the file's palette.
//
// The pattern sheet (`bfnt export`, and `bfnt build` from a PNG) is for drawing: a PNG cut into
// cells of the pattern size with no gap between them, patterns left to right and top to bottom.
// Export writes an indexed PNG of the file's 16 colours; build takes the pixels by their colour,
// not by their index, so a sheet that a paint program saved with a reordered or shortened
// palette, or as RGB or RGBA, gives the same patterns. Alpha 0 is the transparent colour.
// Text chunks carry what the picture cannot show; options of `bfnt build` stand in for missing
// ones and override them:
//   bfnt-size         "16x16"  pattern width and height (required one way or the other)
//   bfnt-transparent  "0"      transparent colour 0..15 (default 0)
//   bfnt-first        "13"     number of the first pattern (default 0)
//   bfnt-count        "20"     patterns taken from the first cells (default: every cell)
//   bfnt-palette      "yes"    whether the file carries the palette block (default yes)
//   bfnt-colours      "000000 3C4C8C ..."  the 16 colours, 0 to 15 (--palette FILE.bft; without
//                              either, the first 16 entries of the PNG's own palette)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bfnt_format.h"
#include "png_io.h"

namespace bfnt {

RgbImage draw_contact_sheet(const PatternFile& file, const Palette& palette);

IndexedImage export_pattern_sheet(const PatternFile& file, const Palette& palette);

struct SheetSettings {
  std::optional<int> width, height;
  std::optional<int> transparent;
  std::optional<int> first_number;
  std::optional<int> count;
  std::optional<bool> palette;
  std::optional<Palette> colours;
};
// `overrides` come from the command line. Throws Error naming `name`, and for a pixel of a
// colour outside the palette its cell, place and colour.
// `warnings`, when given, receives the doubts that do not stop the build.
PatternFile import_pattern_sheet(const ColourImage& image, const std::string& name,
                                 const SheetSettings& overrides,
                                 std::vector<std::string>* warnings = nullptr);

// The colour that looks like the patterns' background although it is not the transparent
// colour: the top-left pixel of at least two patterns, and of more than half, in one colour
// other than `transparent`. Patterns built with the wrong transparent colour show it, their
// background drawn as an opaque block. `corners` holds each pattern's top-left pixel.
struct Background {
  uint8_t colour;
  int patterns;  // how many have it at their top-left pixel
};
std::optional<Background> opaque_background(const std::vector<uint8_t>& corners, uint8_t transparent);

// "000000 3C4C8C ...": the value of bfnt-colours.
std::string format_colours(const Palette& palette);
std::optional<Palette> parse_colours(const std::string& text);

}  // namespace bfnt
