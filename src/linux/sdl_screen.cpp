#include "linux/sdl_screen.h"

#include <SDL.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/window_placement.h"
#include "linux/gettext_translation.h"
#include "linux/memory_headroom.h"
#include "linux/sdl_key_map.h"
#include "linux/wayland_drawer.h"
#include "linux/wayland_support.h"
#include "linux/window_icon.h"
#include "linux/x11_support.h"

namespace zav::host {

namespace {

constexpr const char* window_title = "Screen Saver Tesh Ver1.0";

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

// The same, asked in a child process: OpenGL once loaded stays loaded (Mesa's software
// rasteriser alone is 60 MB), also where the answer is to take the window surface. Called
// before this process starts SDL's video, so that the child makes a display connection of its
// own. Empty when the child gives no answer within a few seconds.
std::string probe_gl_renderer() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    // Ends with zav, also where zav ends without waiting for it (a frozen X server).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    ::close(fds[0]);
    std::string name;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) name = default_gl_renderer();
    const ssize_t written = write(fds[1], name.data(), name.size());
    _exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string name;
  char buffer[256];
  constexpr int give_up_ms = 5000;
  pollfd readable{fds[0], POLLIN, 0};
  for (;;) {
    if (poll(&readable, 1, give_up_ms) <= 0) {  // no answer: no GPU to count on
      kill(pid, SIGKILL);
      name.clear();
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    name.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return name;
}

// Whether this machine has a graphics device at all: a GPU that the kernel drives shows up in
// /dev/dri (Mesa's drivers, and NVIDIA's with its DRM module) or as /dev/nvidia0. Without one,
// OpenGL can only be a software rasteriser (or a remote server's), and it is not asked about.
bool gpu_device_present() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return false;
}

bool hardware_gl() {
  if (!gpu_device_present()) return false;
  const std::string name = probe_gl_renderer();
  return !name.empty() && !software_rasteriser(name);
}

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool x11_display_named() { return env_set("DISPLAY"); }

// A Wayland display other than a full socket path lies in XDG_RUNTIME_DIR; without it, trying
// Wayland only gets the library's own complaint on standard error.
bool wayland_display_named() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland != nullptr && *wayland != '\0' && (wayland[0] == '/' || env_set("XDG_RUNTIME_DIR"));
}

// Without a session bus in the environment (a daemon or an idle tool may start zav so), the
// D-Bus library that SDL uses would start one of its own on X11 (dbus-launch), which outlives
// the run and leaves ~/.dbus behind: it is told that there is none.
void leave_session_bus_alone() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

bool software_rasteriser(std::string_view gl_renderer) {
  constexpr std::array<std::string_view, 5> software = {"llvmpipe", "softpipe", "swrast",
                                                        "Software Rasterizer", "software"};
  for (std::string_view name : software) {
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  }
  return false;
}

SdlScreen::SdlScreen(const HostOptions& options)
    : scale_(options.scale), scale_given_(options.scale_given), aspect_(options.aspect),
      scaling_(options.scaling), fullscreen_(options.fullscreen), window_id_(options.window_id),
      foreign_(options.window_id.has_value() || options.root),
      renderer_choice_(options.renderer), end_on_input_(options.end_on_input),
      input_rules_(options.end_on_input) {}

SdlScreen::~SdlScreen() { close(); }

void SdlScreen::close() {
  if (state_ == State::closed) return;
  // The root window keeps what was drawn last: it is left black, as a screen saver leaves it.
  if (on_root_ && drawer_ != nullptr && (state_ == State::open || state_ == State::stopped) &&
      !window_gone()) {
    drawer_->clear();
  }
  // After a termination signal a daemon's window may already be destroyed: any further
  // request on it could end in an X error inside SDL's teardown. The process ends right after.
  if (state_ == State::abandoned || state_ == State::lost) return;
  state_ = State::closed;
  drawer_ = nullptr;
  others_.close();
  gpu_.reset();
  close_gl_child();
  surface_.reset();
  wayland_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  video_started_ = false;
}

// Everything that takes a while is done here, before the picture is wanted: the connection to
// the display, the question which renderer to take, the window (hidden, when it is our own) and
// its surface, first touched.
void SdlScreen::prepare() {
  if (state_ != State::idle) return;
  std::string error;
  if (!start_video(error)) return;  // open() says what went wrong
  state_ = State::prepared;
  if (!make_window(prepare_error_, true)) return;
  if (surface_) surface_->touch();
  // A window handed over is ours to draw in from now on: black until the picture comes, which
  // brings the X server's side of it in as well.
  if (foreign_ && surface_) SDL_UpdateWindowSurface(window_);
}

bool SdlScreen::open(std::string& error) {
  if (state_ == State::idle) {
    state_ = State::prepared;
    if (!make_window(error, false)) return false;
    state_ = State::open;
    return true;
  }
  if (state_ != State::prepared) return state_ == State::open;
  if (drawer_ == nullptr) {  // no window, or one that could not be drawn into
    error = prepare_error_;
    return false;
  }
  if (!foreign_) {
    SDL_ShowWindow(window_);
    others_.show();
    if (surface_) surface_->touch();  // at its size on show, which may differ (full screen)
  }
  state_ = State::open;
  return true;
}

bool SdlScreen::start_video(std::string& error) {
  if (video_started_) return true;
  // Under an address-space limit close to what zav holds, SDL and Xlib meet allocations that
  // fail while the window opens, and not all of them are checked (SDL_SetHint's copy of a
  // name, for one, ends in a crash): without this much room left the window is not tried, and
  // the run goes on without one.
  constexpr std::size_t window_room = std::size_t{8} << 20;
  if (!address_space_left(window_room)) {
    error = gettext_say("out of memory");
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A display connection that breaks must not end the process: writing to it gives EPIPE, and
  // the run ends in order.
  std::signal(SIGPIPE, SIG_IGN);
  if (foreign_) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    const bool have_x11 = x11_display_named();
    const bool have_wayland = wayland_display_named();
    if (!have_x11 && !have_wayland) {
      error = env_set("WAYLAND_DISPLAY")
                  ? gettext_say("no display: WAYLAND_DISPLAY is set, but XDG_RUNTIME_DIR, where "
                                "it lies, is not")
                  : gettext_say("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
      return false;
    }
    if (!have_wayland) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else if (std::string why = wayland_unusable(probe_wayland()); !why.empty()) {
      if (!have_x11) {
        error = why;
        return false;
      }
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // X11 beside it (Xwayland) does
    }
  } else if (std::string_view(std::getenv("SDL_VIDEODRIVER")) == "wayland") {
    if (std::string why = wayland_unusable(probe_wayland()); !why.empty()) {
      error = why;
      return false;
    }
  }
  leave_session_bus_alone();
  // Before SDL makes its connection: its own handler hands X errors on to the one it finds.
  x11_install_handlers();
  if (renderer_choice_ == Renderer::automatic && !gpu_found_) gpu_found_ = hardware_gl();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  video_started_ = true;
  return true;
}

bool SdlScreen::make_window(std::string& error, bool hidden) {
  if (foreign_) return open_foreign_window(error);
  // A window of our own that cannot be had: a run without one may be what was wanted. (For a
  // window handed over by a daemon that advice would be no help, so it is given only here.)
  if (open_own_window(error, hidden)) return true;
  error = gettext_say("%s; run with --headless to go without one", {error});
  return false;
}

bool SdlScreen::open_own_window(std::string& error, bool hidden) {
  if (!start_video(error)) return false;
  // With no display SDL may fall back to its offscreen driver on its own: a window nobody sees.
  const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driver_chosen && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
    error = gettext_say("no display to show it on");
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
  } else if (screen_known) {
    const WindowPlacement placed =
        place_window(scale_, scale_given_, aspect_, screen.w, screen.h, gettext_messages());
    if (!placed.note.empty()) std::fprintf(stderr, "%s\n", placed.note.c_str());
    scale_ = placed.scale;
    size = {0, 0, placed.width, placed.height};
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
  set_window_icon(window_);
  if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    x11_trap_errors();
    x11_survive_connection_loss(window_);
    x11_name_window(window_, window_title);
    x11_ = true;
  }
  if (!start_drawer(error, gpu)) return false;
  // Full screen covers every display, each with a window and a drawer of the same kind.
  if (fullscreen_) {
    others_.open(window_title, flags, [this](SDL_Window* window, std::string& why) {
      std::unique_ptr<SdlDrawer> drawer;
      if (gpu_) {
        drawer = SdlTextureDrawer::make(window, aspect_, scaling_, why);
      } else if (wayland_) {
        drawer = WaylandDrawer::make(window, aspect_, scaling_, why);
      } else {
        drawer = std::make_unique<SdlSurfaceDrawer>(window, aspect_, scaling_);
      }
      return drawer;
    });
  }
  return true;
}

bool SdlScreen::wants_gpu() {
  switch (renderer_choice_) {
    case Renderer::surface: return false;
    case Renderer::gpu: return true;
    case Renderer::automatic: break;
  }
  return gpu_found_.value_or(false);
}

// The GPU's texture when it is wanted and to be had; the window surface otherwise, unless the
// GPU was asked for by name.
bool SdlScreen::start_drawer(std::string& error, bool gpu) {
  if (gpu) {
    // A foreign window destroyed while SDL makes the GL renderer (a daemon that gives up on
    // its hack at once) leaves SDL reading attributes that the server did not send; zav's
    // XGetWindowAttributes fills them in (x11_support.cpp). The GL library loads first, which
    // takes the most time, and the window is looked at just before, so that a window gone by
    // then is told at once.
    if (x11_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FOREIGN) != 0) {
      SDL_GL_LoadLibrary(nullptr);
      if (!x11_window_still_there(window_)) {
        error = "the window went away while it was being set up";
        return false;
      }
    }
    std::string reason;
    // On X11 the GPU draws into a child window that only zav sizes; the root window, which
    // only the server sizes, is drawn into itself.
    if (!x11_ || on_root_ || start_gl_child(reason)) {
      gpu_ = SdlTextureDrawer::make(gl_window_ != nullptr ? gl_window_ : window_, aspect_,
                                    scaling_, reason);
    }
    if (gpu_) {
      drawer_ = gpu_.get();
      return true;
    }
    close_gl_child();  // it would cover the window surface
    // Not the GPU's fault where the window was destroyed under it; a failure of the GL
    // driver's own (one that could not load, short of memory) leaves the window there. SDL's
    // own error handler may have taken the X error, so the server is asked.
    if (x11_ && !x11_window_still_there(window_)) {
      error = "the window went away while it was being set up";
      return false;
    }
    if (renderer_choice_ != Renderer::automatic) {
      error = "no GPU renderer: " + reason;
      return false;
    }
  }
  // SDL has no window surface of its own on Wayland: zav's buffers go to the compositor.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) {
    wayland_ = WaylandDrawer::make(window_, aspect_, scaling_, error);
    if (!wayland_) return false;
    drawer_ = wayland_.get();
    return true;
  }
  surface_ = std::make_unique<SdlSurfaceDrawer>(window_, aspect_, scaling_);
  drawer_ = surface_.get();
  return true;
}

bool SdlScreen::open_foreign_window(std::string& error) {
  std::optional<uint64_t> wanted = window_id_;
  if (!wanted) {
    // --root: the daemon's window when it names one, else the root window itself.
    if (const char* env = std::getenv("XSCREENSAVER_WINDOW"); env != nullptr && *env != '\0') {
      wanted = parse_window_id(env);
      if (!wanted) {
        error = gettext_say("XSCREENSAVER_WINDOW holds no window id: %s", {env});
        return false;
      }
    }
  }
  if (!x11_display_named() && wayland_display_named()) {
    error = gettext_say("drawing into an existing window (--root, --window-id) needs X11, and "
                        "this is a Wayland session without DISPLAY");
    return false;
  }
  const std::optional<uint64_t> xid = x11_target_window(wanted, error);
  if (!xid) return false;
  on_root_ = !wanted;

  if (!start_video(error)) return false;
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
    error = gettext_say("drawing into an existing window needs X11");
    return false;
  }
  const bool gpu = wants_gpu();
  // The GPU draws into the root window itself, into a child of zav's own elsewhere.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, gpu && on_root_ ? "1" : "0");
  window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(*xid)));
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  if (!x11_watch_window(window_, error)) return false;
  x11_survive_connection_loss(window_);
  x11_ = true;
  SDL_ShowCursor(SDL_DISABLE);
  return start_drawer(error, gpu);
}

bool SdlScreen::last_present_shown() const { return !wayland_ || wayland_->shown(); }

std::string SdlScreen::lost_reason() const {
  // Asked on the machine's thread, also while the present thread may hang in Xlib: only the
  // handler's flag is read.
  if (too_large_) {
    return gettext_say("the window is %s x %s, larger than the GPU's driver can draw (--renderer "
                       "surface draws it)",
                       {std::to_string(too_large_width_.load()), std::to_string(too_large_height_.load())});
  }
  if (!x11_connection_lost()) return {};
  if (x11_server_listening()) {
    return gettext_say("the window went away: %s cut zav's connection (xkill does that)",
                       {display_name()});
  }
  return gettext_say("%s went away", {display_name()});
}

std::string SdlScreen::display_name() const {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!x11_ && (display == nullptr || *display == '\0') && wayland != nullptr && *wayland != '\0') {
    return gettext_say("the Wayland compositor of %s", {wayland});
  }
  return gettext_say("the X server of display %s",
                     {display != nullptr && *display != '\0' ? display : "(default)"});
}

bool SdlScreen::window_gone() {
  if (!x11_) return false;
  if (!x11_connection_lost() && !x11_error_seen()) return false;
  // An error that was not the window's own: the window is drawn on.
  if (!x11_connection_lost() && state_ != State::abandoned && state_ != State::lost &&
      window_ != nullptr && x11_window_still_there(window_)) {
    return false;
  }
  // Not one more request on the window or the connection.
  if (state_ != State::lost) state_ = State::abandoned;
  return true;
}

// The window that the GPU draws into on X11: made at the window's size, mapped, and handed to
// SDL as a foreign window with OpenGL.
bool SdlScreen::start_gl_child(std::string& error) {
  int width = 0, height = 0;
  if (!x11_window_size(window_, width, height)) {
    error = "the window's size cannot be had";
    return false;
  }
  if (!gpu_window_fits(width, height)) {
    error = gettext_say("the window is %s x %s, larger than the GPU's driver can draw (--renderer "
                        "surface draws it)",
                        {std::to_string(width), std::to_string(height)});
    return false;
  }
  const std::optional<uint64_t> child = x11_make_child(window_, width, height);
  if (!child) {
    error = "no window could be made for the GPU to draw into";
    return false;
  }
  gl_child_ = *child;
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  gl_window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(gl_child_)));
  if (gl_window_ == nullptr) {
    error = SDL_GetError();
    close_gl_child();
    return false;
  }
  x11_child_events(gl_window_);
  gl_child_width_ = width;
  gl_child_height_ = height;
  return true;
}

void SdlScreen::close_gl_child() {
  if (gl_window_ != nullptr) SDL_DestroyWindow(gl_window_);
  gl_window_ = nullptr;
  if (gl_child_ != 0 && window_ != nullptr) x11_destroy_child(window_, gl_child_);
  gl_child_ = 0;
}

// A software GL driver sends the whole window to the X server as one image, whose size in bytes
// must fit the request's 32-bit length: past that, libxcb ends the process (a window made
// 32767 x 32767 by xdotool).
bool SdlScreen::gpu_window_fits(int width, int height) {
  constexpr uint64_t largest_image_bytes = uint64_t{1} << 31;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 < largest_image_bytes;
}

// Before each present the window's size is asked of the server; the GPU's child window takes it
// only when the driver can draw it, so the driver, which asks the child's size itself, never
// sees one that was not checked here. A window too large is drawn no more and the run ends,
// saying why.
bool SdlScreen::gpu_window_too_large() {
  if (too_large_) return true;
  if (!gpu_ || !x11_) return false;
  int width = 0, height = 0;
  if (!x11_window_size(window_, width, height)) return false;
  if (!gpu_window_fits(width, height)) {
    too_large_width_ = width;
    too_large_height_ = height;
    too_large_ = true;
    return true;
  }
  if (gl_window_ != nullptr && (width != gl_child_width_ || height != gl_child_height_)) {
    // Not SDL_SetWindowSize: on a foreign window SDL moves it as well, to where it last saw
    // it on the screen, which for a child is the wrong place. SDL and its renderer take the
    // new size from the child's configure event, as they took the window's before.
    x11_resize_child(window_, gl_child_, width, height);
    gl_child_width_ = width;
    gl_child_height_ = height;
  }
  return false;
}

void SdlScreen::present(std::span<const uint32_t> picture) { present_lines(picture, {}); }

void SdlScreen::present_lines(std::span<const uint32_t> picture,
                              std::span<const uint64_t> versions) {
  if (!drawing() || window_gone() || gpu_window_too_large()) return;
  drawer_->present(picture, versions);
  others_.present(picture, versions);
}

void SdlScreen::pump_events(InputSink& input) {
  if (state_ == State::lost) return;
  if (window_gone() || too_large_) {
    state_ = State::lost;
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
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED && drawing() && !gpu_window_too_large()) {
          drawer_->redraw();
          others_.redraw();
        }
        break;
      // A daemon's window keeps its keys to itself, unless any of them ends the run.
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!foreign_ || end_on_input_) input_rules_.key(key_event(event.key), input);
        break;
      case SDL_TEXTINPUT:
        if (!foreign_) {
          for (const char* c = event.text.text; *c != '\0'; ++c) {
            input_rules_.typed(static_cast<unsigned char>(*c), input);
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        input_rules_.button(input);
        break;
      case SDL_MOUSEWHEEL:
        input_rules_.wheel(input);
        break;
      case SDL_MOUSEMOTION:
        input_rules_.pointer(event.motion.x, event.motion.y, input);
        break;
      default:
        break;
    }
  }
}

void SdlScreen::stop_drawing() {
  if (state_ == State::abandoned || state_ == State::lost || state_ == State::closed) return;
  // A daemon may destroy its window once it has sent the signal; the root window stays.
  state_ = foreign_ && !on_root_ ? State::abandoned : State::stopped;
}

SDL_Surface* SdlScreen::surface() const { return surface_ ? surface_->surface() : nullptr; }

PictureRect SdlScreen::picture_rect() const { return drawer_ ? drawer_->picture_rect() : PictureRect{}; }

std::unique_ptr<Screen> make_sdl_screen(const HostOptions& options) {
  return std::make_unique<SdlScreen>(options);
}

}  // namespace zav::host
