// The two ways the SDL window gets its picture (--renderer), behind one interface:
//   SdlTextureDrawer: where there is a GPU, the picture goes up once a frame as a 640 x 400
//     streaming texture and the GPU scales it (letterboxed; sharp: nearest to the next whole
//     multiple, smoothed down, as window_placement.h says);
//   SdlSurfaceDrawer: otherwise SDL's window surface, which SDL keeps in shared memory with the
//     X server, without the OpenGL path that SDL would otherwise put behind it: on a machine
//     without a GPU (Mesa's software rasterisers) that path costs several times the CPU. The
//     host scales the picture into the surface itself and sends only the rows that changed,
//     and the bars only when the layout changes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <SDL_rect.h>

#include "host/host_options.h"
#include "host/picture_scaling.h"
#include "host/window_placement.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace zav::host {

class SdlDrawer {
 public:
  virtual ~SdlDrawer() = default;
  // Shows the picture (picture_pixels), with its line versions where known (else empty; see
  // Screen::present_lines).
  virtual void present(std::span<const uint32_t> picture, std::span<const uint64_t> versions) = 0;
  // Shows again what was shown last (the window was uncovered).
  virtual void redraw() = 0;
  // Makes the whole window black.
  virtual void clear() = 0;
  // Where the picture lies in the window, as last drawn.
  virtual PictureRect picture_rect() const = 0;
};

class SdlSurfaceDrawer final : public SdlDrawer {
 public:
  SdlSurfaceDrawer(SDL_Window* window, Aspect aspect, Scaling scaling);
  ~SdlSurfaceDrawer() override;
  SdlSurfaceDrawer(const SdlSurfaceDrawer&) = delete;
  SdlSurfaceDrawer& operator=(const SdlSurfaceDrawer&) = delete;

  // Brings the window surface's pages in ahead of the first picture, black.
  void touch();
  void present(std::span<const uint32_t> picture, std::span<const uint64_t> versions) override;
  void redraw() override;
  void clear() override;
  PictureRect picture_rect() const override { return rect_; }
  // For tests: the window's surface as last presented.
  SDL_Surface* surface() const { return surface_; }

 private:
  SDL_Window* window_;
  Aspect aspect_;
  Scaling scaling_;
  SDL_Surface* surface_ = nullptr;   // the window surface the layout was made for
  SDL_Surface* staging_ = nullptr;   // for window surfaces not of 32-bit 0x00RRGGBB pixels
  int surface_width_ = 0;
  int surface_height_ = 0;
  PictureRect rect_;
  PictureScaler scaler_;
  std::vector<SDL_Rect> update_rects_;
};

class SdlTextureDrawer final : public SdlDrawer {
 public:
  // The GPU's renderer for an OpenGL window; null, with the reason in error, when there is none.
  static std::unique_ptr<SdlTextureDrawer> make(SDL_Window* window, Aspect aspect,
                                                Scaling scaling, std::string& error);
  SdlTextureDrawer(SDL_Renderer* renderer, SDL_Texture* texture, Aspect aspect, Scaling scaling);
  ~SdlTextureDrawer() override;
  SdlTextureDrawer(const SdlTextureDrawer&) = delete;
  SdlTextureDrawer& operator=(const SdlTextureDrawer&) = delete;

  // Sends up only the lines whose versions changed, where they are given.
  void present(std::span<const uint32_t> picture, std::span<const uint64_t> versions) override;
  void redraw() override;
  void clear() override;
  PictureRect picture_rect() const override { return rect_; }

 private:
  SDL_Texture* prescale(PictureSize size);

  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  SDL_Texture* prescaled_ = nullptr;  // the picture at a whole multiple of its size (sharp)
  Aspect aspect_;
  Scaling scaling_;
  PictureRect rect_;
  std::vector<uint64_t> uploaded_;  // the versions of the texture's lines (empty: not known)
};

}  // namespace zav::host
