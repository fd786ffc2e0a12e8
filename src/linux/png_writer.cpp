/*
 * Packs 32-bit pixels into RGB bytes, has libpng compress them into a vector, and passes that
 * vector on to be written. Errors travel as text, and an empty string means success. The
 * screenshot functions hand the encoder and the target's write to png_file_screenshot as
 * callbacks.
 */
#include "linux/png_writer.h"

#include <png.h>

#include <utility>

#include "host/screen.h"

namespace zav::host {

std::string encode_png(std::span<const uint32_t> pixels, int width, int height,
                       std::vector<uint8_t>& png) {
  // The signs are tested before the casts, which would turn a negative size into a huge one.
  // Surplus pixels are allowed and ignored.
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return "picture size does not match its pixels";
  }
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    const uint32_t p = pixels[i];
    // The top byte is dropped: 0x00123456 becomes the bytes 0x12, 0x34, 0x56.
    rgb[3 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(p);
  }

  // The whole PNG in memory, so that the file is written in one go or not at all.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size. The second call, with the same settings,
  // fills the buffer.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    std::string error = image.message;
    png_image_free(&image);
    return error;
  }
  png.resize(size);
  const bool written =
      png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  std::string error = written ? std::string() : std::string(image.message);
  png_image_free(&image);
  // A failed write leaves the vector empty, not half filled.
  png.resize(written ? size : 0);
  return error;
}

bool write_png(const std::filesystem::path& path, std::span<const uint32_t> pixels, int width,
               int height, std::string& error) {
  std::vector<uint8_t> png;
  error = encode_png(pixels, width, height, png);
  if (error.empty()) error = files::write_output_file(path, png);
  return error.empty();
}

ScreenshotSink png_screenshot(std::shared_ptr<const files::OutputTarget> target,
                              std::filesystem::path path) {
  return png_file_screenshot(
      std::move(path),
      [](std::span<const uint32_t> picture, std::vector<uint8_t>& png) {
        return encode_png(picture, picture_width, picture_height, png);
      },
      [target = std::move(target)](std::span<const uint8_t> bytes) { return target->write(bytes); });
}

ScreenshotSink png_screenshot(std::filesystem::path path) {
  // The target has to be made before path is moved from in the next statement.
  auto target = std::make_shared<const files::OutputTarget>(path);
  return png_screenshot(std::move(target), std::move(path));
}

}  // namespace zav::host
