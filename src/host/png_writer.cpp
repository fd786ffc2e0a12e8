/*
 * Packs 0x00RRGGBB pixels into RGB bytes and has libpng write them to a file, which is removed
 * again if writing or closing fails. The screenshot callable wraps this for one fixed picture size
 * and puts the path before the reason for a failure.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zav::host {

bool write_png(const std::filesystem::path& path, std::span<const uint32_t> pixels, int width,
               int height, std::string& error) {
  // The signs are tested first, since a negative size cast to size_t would turn huge. Surplus
  // pixels are ignored.
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    error = "picture size does not match its pixels";
    return false;
  }
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    const uint32_t p = pixels[i];
    // 0x00123456 becomes the bytes 12, 34, 56 (hex).
    rgb[3 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(p);
  }

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng the rows are tightly packed.
  const bool written =
      png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr) != 0;
  if (!written) error = image.message;
  png_image_free(&image);
  // Closing flushes buffered bytes, so a full disk may show only here; release() keeps the deleter
  // from closing twice.
  const bool closed = std::fclose(file.release()) == 0;
  if (written && !closed) error = std::strerror(errno);
  if (!written || !closed) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  return true;
}

std::function<bool(std::span<const uint32_t>, std::string&)> png_screenshot(
    std::filesystem::path path) {
  return [path = std::move(path)](std::span<const uint32_t> picture, std::string& error) {
    constexpr int width = 640, height = 400;
    if (write_png(path, picture, width, height, error)) return true;
    error = path.string() + ": " + error;
    return false;
  };
}

}  // namespace zav::host
