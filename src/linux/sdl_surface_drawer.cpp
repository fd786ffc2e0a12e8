/*
 * Draws the picture on the CPU into the window's own SDL surface and sends out the rows that
 * changed. present() first checks whether the surface or its size is new; if so it places the
 * picture again, paints the bars and makes the scaler forget what it drew. The scaler then reports
 * the rows it wrote, and these become the update rectangles. A surface of another pixel format is
 * reached through a staging surface and a blit.
 */
#include <SDL.h>

#include <cstring>

#include "linux/sdl_drawer.h"

namespace zav::host {

namespace {

// The same layout as the staging surface's SDL_PIXELFORMAT_RGB888: one 32-bit word a pixel, red in
// bits 16 to 23. A 16-bit surface, or one with red and blue swapped, fails here and goes by way of
// staging_.
bool is_xrgb8888(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
         f->Bmask == 0x000000FF;
}

}  // namespace

SdlSurfaceDrawer::SdlSurfaceDrawer(SDL_Window* window, Aspect aspect, Scaling scaling)
    : window_(window), aspect_(aspect), scaling_(scaling), scaler_(scaling) {}

SdlSurfaceDrawer::~SdlSurfaceDrawer() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

// On a 4K screen the first touch of the surface (the shared memory's pages coming in) costs a
// tenth of a second, as many frames as it lasts: done before the picture is wanted.
void SdlSurfaceDrawer::touch() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || SDL_MUSTLOCK(surface)) return;
  std::memset(surface->pixels, 0, static_cast<std::size_t>(surface->pitch) * surface->h);
}

void SdlSurfaceDrawer::present(std::span<const uint32_t> picture,
                               std::span<const uint64_t> versions) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  // The size is compared as well as the pointer, since a new surface may be allocated at the old
  // one's address.
  const bool relayout =
      surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_;
  if (relayout) {
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    rect_ = place_picture(surface->w, surface->h, aspect_, scaling_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    // The old staging surface has the old size; the next one is made below, and only if the format
    // calls for it.
    staging_ = nullptr;
  }
  const bool direct = is_xrgb8888(surface);
  if (!direct && staging_ == nullptr) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                              SDL_PIXELFORMAT_RGB888);
    if (staging_ == nullptr) return;
  }
  SDL_Surface* target = direct ? surface : staging_;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  // SDL's pitch is in bytes and may include padding; the drawing code steps in pixels.
  const auto pitch = static_cast<std::size_t>(target->pitch) / sizeof(uint32_t);
  if (relayout) {
    fill_outside(pixels, pitch, target->w, target->h, rect_, 0);
    scaler_.forget();
  }
  const std::vector<RowSpan>& written = scaler_.draw(picture, versions, pixels, pitch, rect_);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!direct) SDL_BlitSurface(staging_, nullptr, surface, nullptr);
  // The bars go out with a new layout only; otherwise just the rows that changed.
  if (relayout) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (written.empty()) return;
  update_rects_.clear();
  for (const RowSpan& span : written) {
    // With rect_ at x 240 and 1440 wide, a span of 8 rows from row 100 becomes {240, 100, 1440,
    // 8}.
    update_rects_.push_back({rect_.x, span.y, rect_.width, span.height});
  }
  SDL_UpdateWindowSurfaceRects(window_, update_rects_.data(), static_cast<int>(update_rects_.size()));
}

void SdlSurfaceDrawer::clear() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
}

void SdlSurfaceDrawer::redraw() {
  if (surface_ != nullptr) SDL_UpdateWindowSurface(window_);
}

}  // namespace zav::host
