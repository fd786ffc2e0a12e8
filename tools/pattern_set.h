// A pattern set: the five files of the saver loaded one after another, as the saver numbers
// their patterns, with the palette that the saver would end up showing.
#pragma once

#include <string>
#include <vector>

#include "bfnt_format.h"

namespace bfnt {

struct SetPattern {
  int width = 0, height = 0;
  uint8_t transparent = 0;
  Pixels pixels;
  std::string file;  // where it came from, for messages

  bool opaque(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * width + x)] != transparent;
  }
  uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct PatternSet {
  std::vector<SetPattern> patterns;
  Palette palette = default_palette;  // of the last file that carries one
  std::string palette_file;           // empty: no file carries a palette
};

// Loads zav16.bft ... zav64.bft from dir as the saver finds them (any case, no links, plain
// files only); throws Error naming a file that the saver would not load and why.
PatternSet load_pattern_set(const std::string& dir);

}  // namespace bfnt
