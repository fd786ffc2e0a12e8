// The run's screenshot on Windows: the picture encoded as a PNG file's bytes by the Windows
// Imaging Component (640 x 400, 8-bit RGB), and the file written beside its target first, then
// put in its place once it is whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zav::win {

// The picture (host::picture_pixels of 0x00RRGGBB) as PNG bytes. Empty when done, else why
// not. COM must be set up on the calling thread.
std::string encode_png(std::span<const uint32_t> picture, std::vector<uint8_t>& png);

// Why a file could never be written at path (a folder of that name, no such folder), or empty.
std::string file_target_problem(const std::filesystem::path& path);

// Writes bytes to path: into path.partial, which then takes path's place. Empty when done,
// else why not; path is left as it was.
std::string write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace zav::win
