#include "linux/png_writer.h"

#include <png.h>

#include <utility>
#include <vector>

#include "files/output_file.h"
#include "host/screen.h"

namespace zav::host {

namespace {

// The whole PNG in memory, so that the file is written in one go or not at all.
bool encode_png(std::span<const uint32_t> pixels, int width, int height,
                std::vector<uint8_t>& encoded, std::string& error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    error = "picture size does not match its pixels";
    return false;
  }
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    const uint32_t p = pixels[i];
    rgb[3 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(p);
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  encoded.resize(size);
  const bool written =
      png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  if (!written) error = image.message;
  png_image_free(&image);
  if (!written) return false;
  encoded.resize(size);
  return true;
}

}  // namespace

bool write_png(const std::filesystem::path& path, std::span<const uint32_t> pixels, int width,
               int height, std::string& error) {
  std::vector<uint8_t> encoded;
  if (!encode_png(pixels, width, height, encoded, error)) return false;
  error = files::write_output_file(path, encoded);
  return error.empty();
}

std::function<bool(std::span<const uint32_t>, std::string&)> png_screenshot(
    std::shared_ptr<const files::OutputTarget> target, std::filesystem::path path) {
  return [target = std::move(target), path = std::move(path)](std::span<const uint32_t> picture,
                                                               std::string& error) {
    std::vector<uint8_t> encoded;
    if (encode_png(picture, picture_width, picture_height, encoded, error)) {
      error = target->write(encoded);
      if (error.empty()) return true;
    }
    error = path.string() + ": " + error;
    return false;
  };
}

std::function<bool(std::span<const uint32_t>, std::string&)> png_screenshot(
    std::filesystem::path path) {
  auto target = std::make_shared<const files::OutputTarget>(path);
  return png_screenshot(std::move(target), std::move(path));
}

}  // namespace zav::host
