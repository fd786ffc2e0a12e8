// PNG files through libpng: true-colour pictures for looking at, and indexed pictures that
// carry patterns.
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
  std::map<std::string, std::string> text;  // tEXt chunks
};

void write_rgb_png(const std::string& path, const RgbImage& image);
void write_indexed_png(const std::string& path, const IndexedImage& image);
// Throws Error naming the file unless it is an indexed-colour PNG of at most 8 bits a pixel.
IndexedImage read_indexed_png(const std::string& path);

}  // namespace bfnt
