// Screenshots: a picture of 0x00RRGGBB pixels encoded by libpng as an 8-bit RGB PNG, written as
// files/output_file.h writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "host/run_screenshot.h"

namespace zav::host {

// width x height pixels (row after row) as a PNG file's bytes. Empty when done, else why not.
std::string encode_png(std::span<const uint32_t> pixels, int width, int height,
                       std::vector<uint8_t>& png);

// Writes them to path: the file as it was, or the whole new picture. False, with a reason in
// error, when not written.
bool write_png(const std::filesystem::path& path, std::span<const uint32_t> pixels, int width,
               int height, std::string& error);

// The run's screenshot as a 640 x 400 PNG file at target (path, looked at when the run began);
// its errors begin with the path.
ScreenshotSink png_screenshot(std::shared_ptr<const files::OutputTarget> target,
                              std::filesystem::path path);
// The same, the target looked at now.
ScreenshotSink png_screenshot(std::filesystem::path path);

}  // namespace zav::host
