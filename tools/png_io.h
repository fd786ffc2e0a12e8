// PNG files through libpng: true-colour pictures for looking at, indexed pictures that carry
// patterns, and any PNG a paint program saves, read back as colours.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bfnt_format.h"

namespace bfnt {

// 0x00RRGGBB per pixel, width x height, the top line first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h, uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // palette indices
  std::vector<Rgb> palette;
  std::map<std::string, std::string> text;  // written as tEXt chunks
};

// A PNG as read back from any paint program: every pixel as 8-bit red, green, blue and alpha,
// whatever the colour type and depth of the file (a 16-bit sample must be an 8-bit value times
// 257, as a paint program widens a picture that was 8-bit before). For an indexed PNG the
// palette indices are kept as well, so that equal colours in the palette can be told apart.
struct Rgba {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const Rgba&) const = default;
};
struct ColourImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  std::vector<uint8_t> indices;  // empty unless the PNG is indexed
  std::vector<Rgb> palette;      // the PNG's own palette, if it has one
  // Text chunks (tEXt, zTXt, iTXt) from before and after the image data, in file order; a key
  // given twice is there twice.
  std::multimap<std::string, std::string> text;
};

void write_rgb_png(const std::string& path, const RgbImage& image);
void write_indexed_png(const std::string& path, const IndexedImage& image);
// Throws Error naming the file unless it is a PNG that libpng can read whole, every chunk
// undamaged (a damaged one is named, a text chunk by its key), and every pixel a colour.
ColourImage read_colour_png(const std::string& path);

}  // namespace bfnt
