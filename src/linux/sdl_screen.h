// The SDL 2 window: a window of its own (at --scale, or full screen), or an existing X11
// window that a screen-saver daemon hands over (--window-id, --root). The picture reaches it
// through a GPU texture or the window surface (sdl_drawer.h); keys are named by sdl_key_map.h,
// and all input follows the host's rules (host/input_rules.h). SDL is asked to let the
// system's own screen saver and power saving work, and to leave the signals to the host.
#pragma once

#include <atomic>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_options.h"
#include "host/input_rules.h"
#include "host/picture_scaling.h"
#include "host/screen.h"
#include "linux/sdl_drawer.h"
#include "linux/sdl_other_outputs.h"
#include "linux/wayland_drawer.h"

struct SDL_Window;
struct SDL_Surface;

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
  void present_lines(std::span<const uint32_t> picture,
                     std::span<const uint64_t> versions) override;
  void pump_events(InputSink& input) override;
  void stop_drawing() override;
  void close() override;
  std::string lost_reason() const override;
  std::string display_name() const override;
  bool last_present_shown() const override;

  // For tests: the window's surface as last presented (null on the GPU's path), and where the
  // picture lies in the window.
  SDL_Surface* surface() const;
  bool on_gpu() const { return gpu_ != nullptr; }
  PictureRect picture_rect() const;

 private:
  // The window's life, one step at a time.
  enum class State : uint8_t {
    idle,       // nothing started
    prepared,   // the window made ahead of open() (hidden, when our own), or failed to be
    open,       // shown and drawn into
    stopped,    // after a termination signal: drawn into no more, still ours to give up
    abandoned,  // the window may be gone (a daemon's after its signal, an X error, the
                // server lost): SDL is left as it is at the end
    lost,       // abandoned, and the run told so
    closed,
  };

  bool start_video(std::string& error);
  bool wants_gpu();
  bool make_window(std::string& error, bool hidden);  // own or foreign, with its drawer
  bool open_own_window(std::string& error, bool hidden);
  bool open_foreign_window(std::string& error);
  bool start_drawer(std::string& error, bool gpu);
  bool drawing() const { return state_ == State::open; }
  bool window_gone();  // true (and the window abandoned) once it or its X server has gone

  int scale_;
  bool scale_given_;
  Aspect aspect_;
  Scaling scaling_;
  bool fullscreen_;
  std::optional<uint64_t> window_id_;
  bool foreign_;                    // a daemon's window, or the root window
  bool on_root_ = false;            // the root window itself, which nobody destroys under us
  Renderer renderer_choice_;
  bool end_on_input_;               // any input ends the run
  InputRules input_rules_;
  std::optional<bool> gpu_found_;   // automatic: whether OpenGL runs on a GPU here

  State state_ = State::idle;
  // The window grew past what the GPU's driver can draw (its size, for the line that says so);
  // set on the present thread, read by lost_reason on the machine's.
  std::atomic<bool> too_large_{false};
  std::atomic<int> too_large_width_{0}, too_large_height_{0};
  bool gpu_window_too_large();  // sizes the GPU's child window, unless it would be too large
  static bool gpu_window_fits(int width, int height);
  bool start_gl_child(std::string& error);
  void close_gl_child();
  bool video_started_ = false;      // SDL's video subsystem is ours to quit
  bool x11_ = false;                // X errors are trapped: a failed request means the window is gone
  std::string prepare_error_;       // why prepare() could not make the window
  SDL_Window* window_ = nullptr;
  // On X11 the GPU draws into a window of zav's own inside window_ (x11_make_child), which
  // follows window_'s size only once zav has checked it; null on the root window, on Wayland and
  // with the window surface, where window_ is drawn into itself.
  SDL_Window* gl_window_ = nullptr;
  uint64_t gl_child_ = 0;
  int gl_child_width_ = 0, gl_child_height_ = 0;
  std::unique_ptr<SdlSurfaceDrawer> surface_;
  std::unique_ptr<SdlTextureDrawer> gpu_;
  std::unique_ptr<WaylandDrawer> wayland_;
  SdlDrawer* drawer_ = nullptr;     // the one of them in use
  SdlOtherOutputs others_;          // full screen: the windows on the other displays
};

std::unique_ptr<Screen> make_sdl_screen(const HostOptions& options);

// Whether an OpenGL renderer's name (GL_RENDERER) is one that draws on the CPU, as Mesa's
// llvmpipe, softpipe and swrast do: no faster than the window surface, so not chosen by itself.
bool software_rasteriser(std::string_view gl_renderer);

}  // namespace zav::host
