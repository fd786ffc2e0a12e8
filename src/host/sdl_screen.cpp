#include "host/sdl_screen.h"

#include <SDL.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/sdl_key_map.h"
#include "host/typed_keys.h"
#include "host/x11_support.h"

namespace zav::host {

namespace {

constexpr const char* window_title = "Screen Saver Tesh Ver1.0";

bool is_xrgb8888(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
         f->Bmask == 0x000000FF;
}

// Control keys that type a character of their own.
std::optional<uint16_t> typed_control_key(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE: return typed_escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return typed_return;
    case SDL_SCANCODE_BACKSPACE: return typed_backspace;
    case SDL_SCANCODE_TAB: return typed_tab;
    default: break;
  }
  // CTRL with a letter types the letter's control character (SDL sends no text for it).
  if ((key.mod & KMOD_CTRL) != 0 && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    if (auto code = pc98_key_code(key.scancode)) {
      return static_cast<uint16_t>((*code << 8) | (key.sym - SDLK_a + 1));
    }
  }
  return std::nullopt;
}

constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER

// The name of the OpenGL renderer that SDL's windows get by default, from a hidden window with
// a context of its own; empty when there is no OpenGL.
std::string default_gl_renderer() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe); context != nullptr) {
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get_string != nullptr ? get_string(gl_renderer_name) : nullptr;
    if (text != nullptr) name = reinterpret_cast<const char*>(text);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return name;
}

}  // namespace

int fitting_scale(int scale, Aspect aspect, int width, int height) {
  for (int s = scale; s > 1; --s) {
    const PictureRect size = window_rect(s, aspect);
    if (size.width <= width && size.height <= height) return s;
  }
  return 1;
}

bool software_rasteriser(std::string_view gl_renderer) {
  constexpr std::array<std::string_view, 5> software = {"llvmpipe", "softpipe", "swrast",
                                                        "Software Rasterizer", "software"};
  for (std::string_view name : software) {
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  }
  return false;
}

SdlScreen::SdlScreen(const HostOptions& options)
    : scale_(options.scale), scale_given_(options.scale_given), aspect_(options.aspect), scaling_(options.scaling), fullscreen_(options.fullscreen),
      window_id_(options.window_id), root_(options.root), renderer_choice_(options.renderer), scaler_(options.scaling) {}

SdlScreen::~SdlScreen() { close(); }

void SdlScreen::close() {
  // After a termination signal a daemon's window may already be destroyed: any further
  // request on it could end in an X error inside SDL's teardown. The process ends right after.
  if (abandoned_) return;
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  prescaled_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  video_started_ = false;
}

// Everything that takes a while is done here, before the picture is wanted: the connection to
// the display, the question which renderer to take, the window (hidden, when it is our own) and
// its surface, first touched. On a 4K screen that touch alone (the shared memory's pages coming
// in) costs a tenth of a second, as many frames as it lasts.
void SdlScreen::prepare() {
  std::string error;
  if (!start_video(error)) return;  // open() says what went wrong
  if (renderer_choice_ == Renderer::automatic) gpu_found_ = hardware_gl();
  prepared_ = true;
  prepared_ok_ = foreign_ ? open_foreign_window(prepare_error_)
                          : open_own_window_or_advise(prepare_error_, true);
  if (prepared_ok_) touch_surface();
  // A window handed over is ours to draw in from now on: black until the picture comes, which
  // brings the X server's side of it in as well.
  if (prepared_ok_ && foreign_ && renderer_ == nullptr) SDL_UpdateWindowSurface(window_);
}

void SdlScreen::touch_surface() {
  if (renderer_ != nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || SDL_MUSTLOCK(surface)) return;
  std::memset(surface->pixels, 0, static_cast<std::size_t>(surface->pitch) * surface->h);
}

bool SdlScreen::hardware_gl() {
  const std::string name = default_gl_renderer();
  return !name.empty() && !software_rasteriser(name);
}

bool SdlScreen::start_video(std::string& error) {
  foreign_ = window_id_.has_value() || root_;
  if (video_started_) return true;
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A display connection that breaks must not end the process: writing to it gives EPIPE, and
  // the run ends in order.
  std::signal(SIGPIPE, SIG_IGN);
  if (foreign_) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool have_x11 = x11 != nullptr && *x11 != '\0';
    // A Wayland display other than a full socket path lies in XDG_RUNTIME_DIR; without it,
    // trying Wayland only gets the library's own complaint on standard error.
    const bool have_wayland = wayland != nullptr && *wayland != '\0' &&
                              (wayland[0] == '/' || (runtime != nullptr && *runtime != '\0'));
    if (!have_x11 && !have_wayland) {
      error = wayland != nullptr && *wayland != '\0'
                  ? "no display: WAYLAND_DISPLAY is set, but XDG_RUNTIME_DIR, where it lies, is not"
                  : "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    if (!have_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  video_started_ = true;
  return true;
}

bool SdlScreen::open(std::string& error) {
  if (!prepared_) {
    foreign_ = window_id_.has_value() || root_;
    return foreign_ ? open_foreign_window(error) : open_own_window_or_advise(error, false);
  }
  if (!prepared_ok_) {
    error = prepare_error_;
    return false;
  }
  if (!foreign_) {
    SDL_ShowWindow(window_);
    touch_surface();  // at its size on show, which may differ (full screen)
  }
  return true;
}

// A window of our own that cannot be had: a run without one may be what was wanted. (For a
// window handed over by a daemon that advice would be no help, so it is given only here.)
bool SdlScreen::open_own_window_or_advise(std::string& error, bool hidden) {
  if (open_own_window(error, hidden)) return true;
  error += "; run with --headless to go without one";
  return false;
}

bool SdlScreen::open_own_window(std::string& error, bool hidden) {
  if (!start_video(error)) return false;
  // With no display SDL may fall back to its offscreen driver on its own: a window nobody sees.
  const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driver_chosen && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
    error = "no display to show it on";
    return false;
  }
  const bool gpu = wants_gpu();
  PictureRect size = window_rect(scale_, aspect_);
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect screen{};
  // SDL's drivers without a screen (dummy, offscreen) make one up: nothing to fit into there.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const bool screen_known = driver != "dummy" && driver != "offscreen" &&
                            SDL_GetDisplayUsableBounds(0, &screen) == 0 && screen.w > 0 &&
                            screen.h > 0;
  if (fullscreen_) {
    // Full screen is the window manager's to give; with none, a window of the screen's size at
    // its corner covers it all the same.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      size = {0, 0, bounds.w, bounds.h};
      x = bounds.x;
      y = bounds.y;
    }
  } else if (screen_known && (size.width > screen.w || size.height > screen.h)) {
    const int fits = fitting_scale(scale_, aspect_, screen.w, screen.h);
    if (scale_given_) {
      std::fprintf(stderr, "zav: a window at --scale %d (%dx%d) is larger than the screen "
                   "(%dx%d): scale %d\n", scale_, size.width, size.height, screen.w, screen.h, fits);
    }
    scale_ = fits;
    size = window_rect(scale_, aspect_);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (gpu) flags |= SDL_WINDOW_OPENGL;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(window_title, x, y, size.width, size.height, flags);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    x11_trap_errors();
    x11_survive_connection_loss(window_);
    x11_ = true;
  }
  return !gpu || start_gpu(error);
}

bool SdlScreen::wants_gpu() {
  switch (renderer_choice_) {
    case Renderer::surface: return false;
    case Renderer::gpu: return true;
    case Renderer::automatic: break;
  }
  if (!gpu_found_) gpu_found_ = hardware_gl();
  return *gpu_found_;
}

// The GPU's renderer: the picture goes up as a streaming texture, the GPU scales it.
bool SdlScreen::start_gpu(std::string& error) {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 picture_width, picture_height);
    if (texture_ != nullptr && SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest) == 0) {
      return true;
    }
  }
  const std::string reason = SDL_GetError();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (renderer_choice_ == Renderer::automatic) return true;  // the window surface, then
  error = "no GPU renderer: " + reason;
  return false;
}

bool SdlScreen::open_foreign_window(std::string& error) {
  std::optional<uint64_t> wanted = window_id_;
  if (!wanted) {
    // --root: the daemon's window when it names one, else the root window itself.
    if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env != nullptr && *env != '\0') {
      wanted = parse_window_id(env);
      if (!wanted) {
        error = std::string("XSCREENSAVER_WINDOW holds no window id: ") + env;
        return false;
      }
    }
  }
  const std::optional<uint64_t> xid = x11_target_window(wanted, error);
  if (!xid) return false;

  if (!start_video(error)) return false;
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
    error = "drawing into an existing window needs X11";
    return false;
  }
  const bool gpu = wants_gpu();
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, gpu ? "1" : "0");
  window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(*xid)));
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  if (!x11_watch_window(window_, error)) return false;
  x11_survive_connection_loss(window_);
  x11_ = true;
  SDL_ShowCursor(SDL_DISABLE);
  return !gpu || start_gpu(error);
}

bool SdlScreen::connection_lost() {
  if (!x11_ || !x11_connection_lost()) return false;
  stopped_ = abandoned_ = true;  // not one more call into SDL's X connection
  if (lost_reason_.empty()) {
    const char* display = std::getenv("DISPLAY");
    lost_reason_ = std::string("the X server of display ") +
                   (display != nullptr && *display != '\0' ? display : "(default)") +
                   " went away";
  }
  return true;
}

void SdlScreen::present(std::span<const uint32_t> picture) {
  if (stopped_ || window_ == nullptr || connection_lost()) return;
  if (x11_ && x11_error_seen()) {  // the window is gone: not one more request on it
    stopped_ = abandoned_ = true;
    return;
  }
  if (renderer_ != nullptr) {
    if (SDL_UpdateTexture(texture_, nullptr, picture.data(), picture_width * 4) == 0) redraw();
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const bool relayout =
      surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_;
  if (relayout) {
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    rect_ = place_picture(surface->w, surface->h, aspect_, scaling_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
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
  const auto pitch = static_cast<std::size_t>(target->pitch) / sizeof(uint32_t);
  if (relayout) {
    fill_outside(pixels, pitch, target->w, target->h, rect_, 0);
    scaler_.forget();
  }
  const std::vector<RowSpan>& written = scaler_.draw(picture, pixels, pitch, rect_);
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
    update_rects_.push_back({rect_.x, span.y, rect_.width, span.height});
  }
  SDL_UpdateWindowSurfaceRects(window_, update_rects_.data(), static_cast<int>(update_rects_.size()));
}

// Shows again what was shown last (the window was uncovered).
void SdlScreen::redraw() {
  if (stopped_ || window_ == nullptr) return;
  if (renderer_ == nullptr) {
    if (surface_ != nullptr) SDL_UpdateWindowSurface(window_);
    return;
  }
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  rect_ = place_picture(width, height, aspect_, scaling_);
  // Sharp on the GPU: the picture at the whole multiple just above the rect's size, nearest,
  // then scaled down to the rect with linear filtering, so that only the screen pixel in which
  // a picture pixel's edge falls mixes two. At a whole multiple that is nearest itself.
  SDL_Texture* from = texture_;
  const int across = (rect_.width + picture_width - 1) / picture_width;
  const int down = (rect_.height + picture_height - 1) / picture_height;
  if (scaling_ != Scaling::nearest &&
      (across * picture_width != rect_.width || down * picture_height != rect_.height)) {
    if (SDL_Texture* prescaled = prescale(across, down); prescaled != nullptr) from = prescaled;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect to{rect_.x, rect_.y, rect_.width, rect_.height};
  SDL_RenderCopy(renderer_, from, nullptr, &to);
  SDL_RenderPresent(renderer_);
}

// The picture drawn nearest into a texture of across x down times its size (made again when
// the size changes); null where the renderer cannot draw into textures.
SDL_Texture* SdlScreen::prescale(int across, int down) {
  int w = 0;
  int h = 0;
  if (prescaled_ != nullptr &&
      (SDL_QueryTexture(prescaled_, nullptr, nullptr, &w, &h) != 0 ||
       w != across * picture_width || h != down * picture_height)) {
    SDL_DestroyTexture(prescaled_);
    prescaled_ = nullptr;
  }
  if (prescaled_ == nullptr) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0 ||
        (info.max_texture_width > 0 && across * picture_width > info.max_texture_width) ||
        (info.max_texture_height > 0 && down * picture_height > info.max_texture_height)) {
      return nullptr;
    }
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                   across * picture_width, down * picture_height);
    if (prescaled_ == nullptr) return nullptr;
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return nullptr;
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return prescaled_;
}

void SdlScreen::pump_events(InputSink& input) {
  if (abandoned_ && lost_reported_) return;
  if (connection_lost() || (x11_ && x11_error_seen())) {
    if (lost_reported_) return;
    stopped_ = abandoned_ = true;
    lost_reported_ = true;
    input.close_requested();
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        input.close_requested();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.close_requested();
        // Only the rows that change are sent: an uncovered window needs the rest again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) redraw();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!foreign_) handle_key(input, &event.key, event.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT:
        if (foreign_) break;
        for (const char* c = event.text.text; *c != '\0'; ++c) {
          if (auto key = typed_key(static_cast<unsigned char>(*c))) input.type_key(*key);
        }
        break;
      default:
        break;
    }
  }
}

void SdlScreen::handle_key(InputSink& input, const void* key_event, bool down) {
  const auto& key = *static_cast<const SDL_KeyboardEvent*>(key_event);
  const std::optional<uint8_t> code = pc98_key_code(key.keysym.scancode);
  if (!down) {
    if (code) input.key_up(*code);
    return;
  }
  if (key.repeat == 0 && code) input.key_down(*code);
  const bool ctrl_c = (key.keysym.mod & KMOD_CTRL) != 0 && key.keysym.sym == SDLK_c;
  if (ctrl_c || key.keysym.scancode == SDL_SCANCODE_PAUSE) {  // STOP
    if (key.repeat == 0) input.press_break();
    return;
  }
  if (auto typed = typed_control_key(key.keysym)) input.type_key(*typed);
}

void SdlScreen::stop_drawing() {
  stopped_ = true;
  if (foreign_) abandoned_ = true;
}

std::unique_ptr<Screen> make_sdl_screen(const HostOptions& options) {
  return std::make_unique<SdlScreen>(options);
}

}  // namespace zav::host
