/*
 * Uploads the picture to a streaming texture and has the GPU scale it into the window. present()
 * compares each row's version with the one last uploaded, sends the rows that differ and calls
 * redraw(), which places the picture for the current output size and shows it. redraw() alone
 * shows the last upload again. Where the placement asks for it, the picture passes through a
 * second, larger texture on its way to the window.
 */
#include <SDL.h>

#include <algorithm>

#include "host/window_placement.h"
#include "linux/sdl_drawer.h"

namespace zav::host {

std::unique_ptr<SdlTextureDrawer> SdlTextureDrawer::make(SDL_Window* window, Aspect aspect,
                                                         Scaling scaling, std::string& error) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_Texture* texture = nullptr;
  if (renderer != nullptr) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                picture_width, picture_height);
    if (texture != nullptr && SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest) == 0) {
      return std::make_unique<SdlTextureDrawer>(renderer, texture, aspect, scaling);
    }
  }
  // Read before the clean-up, whose SDL calls could replace the message.
  error = SDL_GetError();
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  return nullptr;
}

SdlTextureDrawer::SdlTextureDrawer(SDL_Renderer* renderer, SDL_Texture* texture, Aspect aspect,
                                   Scaling scaling)
    : renderer_(renderer), texture_(texture), aspect_(aspect), scaling_(scaling) {}

// The textures go first: destroying a renderer frees its textures too, and their pointers would
// then be stale.
SdlTextureDrawer::~SdlTextureDrawer() {
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

void SdlTextureDrawer::present(std::span<const uint32_t> picture,
                               std::span<const uint64_t> versions) {
  // Without a version for each row there is no telling what changed, so the whole picture goes up.
  // Emptying uploaded_ makes the next present with versions upload every row as well.
  if (versions.size() < picture_height) {
    uploaded_.clear();
    if (SDL_UpdateTexture(texture_, nullptr, picture.data(), picture_width * 4) == 0) redraw();
    return;
  }
  // Worked out before the resize below, which makes the sizes equal.
  const bool all = uploaded_.size() != picture_height;
  uploaded_.resize(picture_height, 0);
  for (int y = 0; y < picture_height;) {
    // Version 0 never counts as unchanged, so such a row is uploaded each time.
    const auto unchanged = [&](int line) {
      const auto l = static_cast<std::size_t>(line);
      return !all && versions[l] != 0 && versions[l] == uploaded_[l];
    };
    if (unchanged(y)) {
      ++y;
      continue;
    }
    // Neighbouring changed rows share one upload: if only rows 10, 11 and 12 changed, y is 10, end
    // stops at 13 and the rectangle is 3 rows high.
    int end = y + 1;
    while (end < picture_height && !unchanged(end)) ++end;
    const SDL_Rect rows{0, y, picture_width, end - y};
    if (SDL_UpdateTexture(texture_, &rows, picture.data() + static_cast<std::size_t>(y) * picture_width,
                          picture_width * 4) != 0) {
      // Some runs may be in the texture already while uploaded_ still holds their old versions;
      // forgetting them all makes the next present start over.
      uploaded_.clear();
      return;
    }
    y = end;
  }
  std::copy(versions.begin(), versions.begin() + picture_height, uploaded_.begin());
  redraw();
}

void SdlTextureDrawer::clear() {
  // The textures are left alone, so a later redraw() brings the picture back.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void SdlTextureDrawer::redraw() {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  rect_ = place_picture(width, height, aspect_, scaling_);
  // Sharp on the GPU: the picture nearest at the whole multiple at or above the rect's size,
  // then smoothed down to the rect, so that only the screen pixel in which a picture pixel's
  // edge falls mixes two (window_placement.h).
  SDL_Texture* from = texture_;
  const PictureSize step = sharp_prescale(rect_, scaling_);
  if (step.width != picture_width || step.height != picture_height) {
    // Without a prescaled texture the picture is still shown, drawn from texture_ straight into
    // the rect.
    if (SDL_Texture* prescaled = prescale(step); prescaled != nullptr) from = prescaled;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Done for each frame, as SDL does not promise what the back buffer holds after a present; this
  // also paints the bars.
  SDL_RenderClear(renderer_);
  const SDL_Rect to{rect_.x, rect_.y, rect_.width, rect_.height};
  SDL_RenderCopy(renderer_, from, nullptr, &to);
  SDL_RenderPresent(renderer_);
}

// The picture drawn nearest into a texture of that size (made again when the size changes),
// which is smoothed from; null where the renderer cannot draw into textures.
SDL_Texture* SdlTextureDrawer::prescale(PictureSize size) {
  int w = 0;
  int h = 0;
  if (prescaled_ != nullptr &&
      (SDL_QueryTexture(prescaled_, nullptr, nullptr, &w, &h) != 0 ||
       w != size.width || h != size.height)) {
    SDL_DestroyTexture(prescaled_);
    prescaled_ = nullptr;
  }
  if (prescaled_ == nullptr) {
    SDL_RendererInfo info{};
    // Without render targets, or above the renderer's size limit, redraw() has to do without this
    // step. A limit of 0 is taken as none given.
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0 ||
        (info.max_texture_width > 0 && size.width > info.max_texture_width) ||
        (info.max_texture_height > 0 && size.height > info.max_texture_height)) {
      return nullptr;
    }
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                   size.width, size.height);
    if (prescaled_ == nullptr) return nullptr;
    // This mode acts when prescaled_ is the source. The copy into it follows texture_'s own
    // nearest mode, which keeps the pixel edges hard.
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return nullptr;
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  // Back to the window, or the caller's clear and copy would land in the prescaled texture.
  SDL_SetRenderTarget(renderer_, nullptr);
  return prescaled_;
}

}  // namespace zav::host
