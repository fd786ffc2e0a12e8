// The run's screenshot as a PNG file, written by the Windows Imaging Component: 640 x 400,
// 8-bit RGB, into a file beside the one named that takes its place once it is whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/run_loop.h"

namespace zav::win {

// False, with the reason, when the file could not be written. COM must be set up on the
// calling thread.
bool write_png(const std::filesystem::path& path, std::span<const uint32_t> picture,
               std::string& error);

// Why a PNG file could never be written there (no such folder, a folder of that name), or
// empty.
std::string screenshot_target_problem(const std::filesystem::path& path);

host::ScreenshotSink png_screenshot(const std::filesystem::path& path);

}  // namespace zav::win
