// The window surface on Wayland, without OpenGL. SDL 2 has no window framebuffer of its own
// there (it would put a GL renderer behind it: on Mesa's software rasteriser several times the
// CPU), so the picture goes to SDL's wl_surface in buffers of shared memory (wl_shm) that zav
// makes itself, on an event queue of its own: the compositor's release of a buffer is heard on
// the thread that presents, whatever SDL's thread is doing. Each buffer keeps its own scaler,
// so each is sent only the rows that changed since it was last on show.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/picture_scaling.h"
#include "linux/sdl_drawer.h"

struct SDL_Window;
struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

namespace zav::host {

class WaylandDrawer final : public SdlDrawer {
 public:
  // Null, with the reason in error, when the window is not SDL's Wayland window or the
  // compositor has no shared memory buffers.
  static std::unique_ptr<WaylandDrawer> make(SDL_Window* window, Aspect aspect, Scaling scaling,
                                             std::string& error);
  ~WaylandDrawer() override;
  WaylandDrawer(const WaylandDrawer&) = delete;
  WaylandDrawer& operator=(const WaylandDrawer&) = delete;

  void present(std::span<const uint32_t> picture, std::span<const uint64_t> versions) override;
  void redraw() override;
  void clear() override;
  PictureRect picture_rect() const override { return rect_; }
  // Whether the last present reached the compositor (not when every buffer was still its).
  bool shown() const { return shown_; }

  struct Buffer;

 private:
  WaylandDrawer(SDL_Window* window, Aspect aspect, Scaling scaling);
  Buffer* free_buffer(int width, int height);
  void drop_buffers();

  SDL_Window* window_;
  Aspect aspect_;
  Scaling scaling_;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;   // SDL's
  wl_event_queue* queue_ = nullptr;
  wl_display* wrapper_ = nullptr;   // the display on our queue
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  Buffer* on_show_ = nullptr;
  PictureRect rect_;
  bool shown_ = false;
};

}  // namespace zav::host
