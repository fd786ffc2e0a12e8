// Screenshots: a picture of 0x00RRGGBB pixels written as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "files/output_file.h"

namespace zav::host {

// Writes width x height pixels (row after row) to path, as files/output_file.h writes: the
// file as it was, or the whole new picture. False, with a reason in error, when not written.
bool write_png(const std::filesystem::path& path, std::span<const uint32_t> pixels, int width,
               int height, std::string& error);

// The run's screenshot as a 640 x 400 PNG file at target (path, looked at when the run began:
// files/output_file.h); its errors begin with the path.
std::function<bool(std::span<const uint32_t>, std::string&)> png_screenshot(
    std::shared_ptr<const files::OutputTarget> target, std::filesystem::path path);
// The same, the target looked at now.
std::function<bool(std::span<const uint32_t>, std::string&)> png_screenshot(
    std::filesystem::path path);

}  // namespace zav::host
