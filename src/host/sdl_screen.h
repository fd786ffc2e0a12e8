// The SDL 2 window: a window of its own (at --scale, or full screen), or an existing X11
// window that a screen-saver daemon hands over (--window-id, --root).
//
// The picture goes through SDL's window surface, which SDL keeps in shared memory with the X
// server, without the OpenGL path that SDL would otherwise put behind it: on a machine without
// a GPU that path costs several times the CPU. SDL is asked to let the system's own screen
// saver and power saving work, and to leave the signals to the host.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host_options.h"
#include "host/picture_scaling.h"
#include "host/run_loop.h"

struct SDL_Window;
struct SDL_Surface;

namespace zav::host {

class SdlScreen final : public Screen {
 public:
  explicit SdlScreen(const HostOptions& options);
  ~SdlScreen() override;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  bool open(std::string& error) override;
  void present(std::span<const uint32_t> picture) override;
  void pump_events(InputSink& input) override;
  void stop_drawing() override;
  void close() override;

  // For tests: the window's surface as last presented, and where the picture lies in it.
  SDL_Surface* surface() const { return surface_; }
  PictureRect picture_rect() const { return rect_; }

 private:
  bool open_own_window(std::string& error);
  bool open_foreign_window(std::string& error);
  void handle_key(InputSink& input, const void* key_event, bool down);

  int scale_;
  Aspect aspect_;
  bool fullscreen_;
  std::optional<uint64_t> window_id_;
  bool root_;

  bool video_started_ = false;
  bool foreign_ = false;
  bool x11_ = false;        // X errors are trapped: a failed request means the window is gone
  bool stopped_ = false;    // no more drawing
  bool abandoned_ = false;  // the window may be gone: leave SDL as it is at the end
  bool lost_reported_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;     // the window surface the layout was made for
  SDL_Surface* staging_ = nullptr;     // for window surfaces not of 32-bit 0x00RRGGBB pixels
  int surface_width_ = 0;
  int surface_height_ = 0;
  PictureRect rect_;
  PictureScaler scaler_;
};

std::unique_ptr<Screen> make_sdl_screen(const HostOptions& options);

}  // namespace zav::host
