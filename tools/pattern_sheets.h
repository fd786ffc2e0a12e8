// Patterns laid out on a picture.
//
// The contact sheet (`bfnt sheet`) is for looking: every pattern magnified in a cell of its own
// with its number above it, transparent pixels checkered, in the file's palette.
//
// The pattern sheet (`bfnt export`, and `bfnt build` from a PNG) is for drawing: an indexed PNG
// of 16 colours whose palette is the file's palette, cut into cells of the pattern size with no
// gap between them, patterns left to right and top to bottom. Its tEXt chunks carry what the
// picture cannot show; options of `bfnt build` stand in for missing ones and override them:
//   bfnt-size         "16x16"  pattern width and height (required one way or the other)
//   bfnt-transparent  "0"      transparent colour 0..15 (default 0)
//   bfnt-first        "13"     number of the first pattern (default 0)
//   bfnt-count        "20"     patterns taken from the first cells (default: every cell)
//   bfnt-palette      "yes"    whether the file carries the palette block (default yes)
#pragma once

#include <optional>
#include <string>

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
};
// `overrides` come from the command line. Throws Error naming `name` and the cell at fault.
PatternFile import_pattern_sheet(const IndexedImage& image, const std::string& name,
                                 const SheetSettings& overrides);

}  // namespace bfnt
