/*
 * Decodes the built-in PNG with libpng's simplified interface and gives it to SDL as the window's
 * icon; if that fails, the window stays as it was.
 */
#include "linux/window_icon.h"

#include <SDL.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace zav::host {

namespace {

constexpr unsigned char icon_png[] = {
#include "window_icon_png.inc"
};

}  // namespace

void set_window_icon(SDL_Window* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, icon_png, sizeof icon_png) == 0) return;
  image.format = PNG_FORMAT_RGBA;
  // The size follows from the format set above: 64 x 64 at 4 bytes is 16384.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  // The surface borrows the vector's memory. SDL_SetWindowIcon() makes its own copy, so both can
  // go afterwards.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32,
                                                         width * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace zav::host
