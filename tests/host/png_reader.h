// Reads a PNG back into 0x00RRGGBB pixels, for checking screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zav::host::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An empty picture when the file is no PNG.
Picture read_png(const std::filesystem::path& path);

}  // namespace zav::host::testing
