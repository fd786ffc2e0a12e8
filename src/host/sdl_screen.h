// The SDL 2 window: a window of its own (at --scale, or full screen), or an existing X11
// window that a screen-saver daemon hands over (--window-id, --root).
//
// Two ways to the window (--renderer). Where there is a GPU, the picture goes up once a frame
// as a 640 x 400 streaming texture and the GPU scales it (nearest, letterboxed). Otherwise it
// goes through SDL's window surface, which SDL keeps in shared memory with the X server, without
// the OpenGL path that SDL would otherwise put behind it: on a machine without a GPU (Mesa's
// software rasterisers) that path costs several times the CPU. The host then scales the picture
// into the surface itself and sends only the rows that changed, and the bars only when the
// layout changes. SDL is asked to let the system's own screen saver and power saving work, and
// to leave the signals to the host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_options.h"
#include "host/picture_scaling.h"
#include "host/screen.h"

#include <SDL_rect.h>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace zav::host {

class SdlScreen final : public Screen {
 public:
  explicit SdlScreen(const HostOptions& options);
  ~SdlScreen() override;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  void prepare() override;
  bool open(std::string& error) override;
  void present(std::span<const uint32_t> picture) override;
  void pump_events(InputSink& input) override;
  void stop_drawing() override;
  void close() override;
  std::string lost_reason() const override { return lost_reason_; }

  // For tests: the window's surface as last presented, and where the picture lies in it.
  SDL_Surface* surface() const { return surface_; }
  bool on_gpu() const { return renderer_ != nullptr; }
  PictureRect picture_rect() const { return rect_; }

 private:
  bool start_video(std::string& error);
  bool wants_gpu();
  bool hardware_gl();
  bool start_gpu(std::string& error);
  void redraw();
  SDL_Texture* prescale(int across, int down);
  bool open_own_window(std::string& error, bool hidden);
  bool open_own_window_or_advise(std::string& error, bool hidden);
  void touch_surface();
  bool open_foreign_window(std::string& error);
  void handle_key(InputSink& input, const void* key_event, bool down);
  bool connection_lost();  // true (and drawing stopped) once the X server has gone

  int scale_;
  bool scale_given_;
  Aspect aspect_;
  Scaling scaling_;
  bool fullscreen_;
  std::optional<uint64_t> window_id_;
  bool root_;
  Renderer renderer_choice_;
  std::optional<bool> gpu_found_;  // automatic: whether OpenGL runs on a GPU here
  bool prepared_ = false;          // the window was made in prepare(), with this outcome
  bool prepared_ok_ = false;
  std::string prepare_error_;

  bool video_started_ = false;
  bool foreign_ = false;
  bool x11_ = false;        // X errors are trapped: a failed request means the window is gone
  bool stopped_ = false;    // no more drawing
  bool abandoned_ = false;  // the window may be gone: leave SDL as it is at the end
  bool lost_reported_ = false;
  std::string lost_reason_;  // the X server went away
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;     // the window surface the layout was made for
  SDL_Surface* staging_ = nullptr;     // for window surfaces not of 32-bit 0x00RRGGBB pixels
  SDL_Renderer* renderer_ = nullptr;   // the GPU path, when it is taken
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;   // the GPU path's whole multiple of the picture (sharp)
  int surface_width_ = 0;
  int surface_height_ = 0;
  PictureRect rect_;
  PictureScaler scaler_;
  std::vector<SDL_Rect> update_rects_;
};

std::unique_ptr<Screen> make_sdl_screen(const HostOptions& options);

// Whether an OpenGL renderer's name (GL_RENDERER) is one that draws on the CPU, as Mesa's
// llvmpipe, softpipe and swrast do: no faster than the window surface, so not chosen by itself.
bool software_rasteriser(std::string_view gl_renderer);

// The largest scale up to the one asked for whose window fits into an area of the screen of
// this size (1 when none does).
int fitting_scale(int scale, Aspect aspect, int width, int height);

}  // namespace zav::host
