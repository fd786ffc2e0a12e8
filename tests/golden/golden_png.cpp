/*
 * Converts between 0x00RRGGBB pixels and PNG files through libpng's simplified API, numbering
 * colours in order of first appearance on writing and expanding to 8-bit RGB on reading.
 */
#include "golden_png.h"

#include <png.h>

#include <map>

namespace zav::golden {

// pixels must hold width * height entries, as libpng reads that many indices.
bool write_palette_png(const std::filesystem::path& path, const std::vector<uint32_t>& pixels,
                       int width, int height) {
  std::map<uint32_t, uint8_t> index;
  std::vector<uint8_t> colormap;  // red, green, blue per entry
  std::vector<uint8_t> indices(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The size is taken before the insertion, so new colours get 0, 1, 2 and so on; a 257th would
    // wrap to 0, but the check below returns before any file is written.
    auto [at, added] = index.try_emplace(pixels[i], static_cast<uint8_t>(index.size()));
    if (added) {
      if (index.size() > 256) return false;
      for (int shift : {16, 8, 0}) colormap.push_back(static_cast<uint8_t>(pixels[i] >> shift));
    }
    indices[i] = at->second;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(index.size());
  return png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, colormap.data()) != 0;
}

std::vector<uint32_t> read_png(const std::filesystem::path& path, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  if (image.width != static_cast<png_uint_32>(width) ||
      image.height != static_cast<png_uint_32>(height)) {
    // Only this exit needs an explicit free: libpng releases the image itself when begin fails and
    // when finish_read returns.
    png_image_free(&image);
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
  return pixels;
}

}  // namespace zav::golden
