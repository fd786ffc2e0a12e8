#include "host/x11_support.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <atomic>

#include "host/termination_signals.h"

namespace zav::host {

namespace {

// Xlib calls its error handlers with no context of ours, so what they note lives here.
std::atomic<bool> x11_error_flag{false};
std::atomic<bool> x11_lost_flag{false};

extern "C" int note_x11_error(Display*, XErrorEvent*) {
  x11_error_flag.store(true, std::memory_order_relaxed);
  return 0;
}

// Xlib's own handler prints a message of its own and exits; the host says what happened in its
// words, once the run has ended in order.
extern "C" int note_x11_connection_loss(Display*) {
  x11_lost_flag.store(true, std::memory_order_release);
  request_termination();
  if (::gettid() != ::getpid()) {
    // The present thread: the main thread ends the run and the process without it.
    for (;;) ::pause();
  }
  return 0;
}

// Called after the handler above; Xlib's default exits. Returning leaves the connection
// marked broken, and Xlib's calls on it return without touching it.
extern "C" void keep_running_after_connection_loss(Display*, void*) {
  x11_lost_flag.store(true, std::memory_order_release);
}

}  // namespace

void x11_install_handlers() {
  XSetErrorHandler(note_x11_error);
  XSetIOErrorHandler(note_x11_connection_loss);
}

std::optional<uint64_t> x11_target_window(std::optional<uint64_t> id, std::string& error) {
  x11_install_handlers();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display";
    return std::nullopt;
  }
  std::optional<uint64_t> window = static_cast<uint64_t>(DefaultRootWindow(display));
  if (id) {
    x11_error_flag.store(false, std::memory_order_relaxed);
    XWindowAttributes attributes;
    const bool found = XGetWindowAttributes(display, static_cast<Window>(*id), &attributes) != 0;
    XSync(display, False);
    if (found && !x11_error_seen() && attributes.c_class == InputOnly) {
      // A window for input alone has no pixels: SDL would take it and show nothing.
      char text[96];
      SDL_snprintf(text, sizeof text, "X11 window 0x%llx takes input only: nothing can be drawn in it",
                   static_cast<unsigned long long>(*id));
      error = text;
      window.reset();
    } else if (found && !x11_error_seen()) {
      window = id;
    } else {
      char text[64];
      SDL_snprintf(text, sizeof text, "there is no X11 window 0x%llx",
                   static_cast<unsigned long long>(*id));
      error = text;
      window.reset();
    }
    x11_error_flag.store(false, std::memory_order_relaxed);
  }
  XCloseDisplay(display);
  return window;
}

bool x11_watch_window(SDL_Window* window, std::string& error) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    error = "the window is not an X11 window";
    return false;
  }
  // Structure and expose events only: keys and buttons stay the daemon's.
  XSelectInput(info.info.x11.display, info.info.x11.window, StructureNotifyMask | ExposureMask);
  x11_error_flag.store(false, std::memory_order_relaxed);
  XSetErrorHandler(note_x11_error);
  XSync(info.info.x11.display, False);
  if (x11_error_seen()) {
    error = "the window cannot be watched";
    return false;
  }
  return true;
}

void x11_survive_connection_loss(SDL_Window* window) {
  XSetIOErrorHandler(note_x11_connection_loss);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorExitHandler(info.info.x11.display, keep_running_after_connection_loss, nullptr);
}

bool x11_connection_lost() { return x11_lost_flag.load(std::memory_order_acquire); }

void x11_trap_errors() {
  x11_error_flag.store(false, std::memory_order_relaxed);
  XSetErrorHandler(note_x11_error);
}

bool x11_error_seen() { return x11_error_flag.load(std::memory_order_relaxed); }

}  // namespace zav::host
