// The golden pictures' files: 640 x 400 PNGs with a palette of the picture's own colours (a
// frame of the saver has at most sixteen), read back as 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zav::golden {

// False when the file cannot be written (or the picture has more than 256 colours).
bool write_palette_png(const std::filesystem::path& path, const std::vector<uint32_t>& pixels,
                       int width, int height);
// Empty when the file is missing or is not a PNG of that size.
std::vector<uint32_t> read_png(const std::filesystem::path& path, int width, int height);

}  // namespace zav::golden
