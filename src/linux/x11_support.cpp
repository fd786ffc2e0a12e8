#include "linux/x11_support.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/termination_signals.h"

namespace zav::host {

namespace {

// Xlib calls its error handlers with no context of ours, so what they note lives here.
std::atomic<bool> x11_error_flag{false};
std::atomic<bool> x11_lost_flag{false};

// The X11 connection and window of an SDL window; null where it is no X11 window.
Display* display_of(SDL_Window* window, ::Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (xwindow != nullptr) *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

extern "C" int note_x11_error(Display*, XErrorEvent*) {
  x11_error_flag.store(true, std::memory_order_relaxed);
  return 0;
}

// The connection is lost: the run is asked to end. The present thread (any but the main one)
// goes no further: the main thread ends the run and the process without it.
void connection_lost() {
  x11_lost_flag.store(true, std::memory_order_release);
  request_termination();
  if (::gettid() != ::getpid()) {
    for (;;) ::pause();
  }
}

// Xlib's own handler prints a message of its own and exits; the host says what happened in its
// words, once the run has ended in order.
extern "C" int note_x11_connection_loss(Display*) {
  connection_lost();
  return 0;
}

// Called after the handler above where that returns (on the main thread); Xlib's default
// exits. Returning leaves the connection marked broken, and Xlib's calls on it return without
// touching it.
extern "C" void keep_running_after_connection_loss(Display*, void*) {
  x11_lost_flag.store(true, std::memory_order_release);
}

// Not every library hears of a lost connection through Xlib: Mesa's GLX asks the server
// through XCB as well, and goes on with the empty reply that a dead connection gives, into a
// SIGSEGV (the server lost while OpenGL is set up). Such a crash on the present thread, while
// the local X server of $DISPLAY no longer takes connections, is that loss; any other crash
// stays a crash. The server's sockets, abstract and in /tmp/.X11-unix, are worked out before,
// as a signal handler may do no more than try them.
struct ServerSockets {
  bool known = false;
  sockaddr_un abstract{};
  sockaddr_un path{};
  socklen_t abstract_length = 0;
};
ServerSockets server_sockets;
struct sigaction crash_action_before {};

ServerSockets local_server_sockets() {
  ServerSockets sockets;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return sockets;
  std::string_view name = display;
  if (name.starts_with("unix:")) name.remove_prefix(4);
  if (!name.starts_with(":")) return sockets;  // a server over the network: no telling
  name.remove_prefix(1);
  const std::size_t digits = name.find_first_not_of("0123456789");
  const std::string_view number = name.substr(0, digits);
  if (number.empty() || number.size() > 9) return sockets;
  const std::string socket_path = "/tmp/.X11-unix/X" + std::string(number);
  sockets.path.sun_family = AF_UNIX;
  std::memcpy(sockets.path.sun_path, socket_path.c_str(), socket_path.size() + 1);
  sockets.abstract.sun_family = AF_UNIX;
  std::memcpy(sockets.abstract.sun_path + 1, socket_path.data(), socket_path.size());
  sockets.abstract_length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socket_path.size());
  sockets.known = true;
  return sockets;
}

bool takes_connections(const sockaddr_un& address, socklen_t length) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // no telling
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

extern "C" void on_crash(int, siginfo_t*, void*) {
  const int saved_errno = errno;
  if (server_sockets.known && ::gettid() != ::getpid() &&
      !takes_connections(server_sockets.abstract, server_sockets.abstract_length) &&
      !takes_connections(server_sockets.path, sizeof server_sockets.path)) {
    connection_lost();
  }
  // A crash of its own: the fault comes again on return, to the handler there was before.
  ::sigaction(SIGSEGV, &crash_action_before, nullptr);
  errno = saved_errno;
}

}  // namespace

void x11_install_handlers() {
  XSetErrorHandler(note_x11_error);
  XSetIOErrorHandler(note_x11_connection_loss);
  static const bool crash_guard = [] {
    server_sockets = local_server_sockets();
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGSEGV, &action, &crash_action_before) == 0;
  }();
  static_cast<void>(crash_guard);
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
  ::Window xwindow = 0;
  Display* display = display_of(window, &xwindow);
  if (display == nullptr) {
    error = "the window is not an X11 window";
    return false;
  }
  // Structure and expose events only: keys and buttons stay the daemon's.
  XSelectInput(display, xwindow, StructureNotifyMask | ExposureMask);
  x11_error_flag.store(false, std::memory_order_relaxed);
  XSetErrorHandler(note_x11_error);
  XSync(display, False);
  if (x11_error_seen()) {
    error = "the window cannot be watched";
    return false;
  }
  return true;
}

void x11_survive_connection_loss(SDL_Window* window) {
  XSetIOErrorHandler(note_x11_connection_loss);
  Display* display = display_of(window, nullptr);
  if (display == nullptr) return;
  XSetIOErrorExitHandler(display, keep_running_after_connection_loss, nullptr);
}

void x11_name_window(SDL_Window* window, const char* title) {
  ::Window xwindow = 0;
  Display* display = display_of(window, &xwindow);
  if (display == nullptr) return;
  XStoreName(display, xwindow, title);
}

bool x11_connection_lost() { return x11_lost_flag.load(std::memory_order_acquire); }

bool x11_server_listening() {
  return server_sockets.known &&
         (takes_connections(server_sockets.abstract, server_sockets.abstract_length) ||
          takes_connections(server_sockets.path, sizeof server_sockets.path));
}

void x11_trap_errors() {
  x11_error_flag.store(false, std::memory_order_relaxed);
  XSetErrorHandler(note_x11_error);
}

bool x11_error_seen() { return x11_error_flag.load(std::memory_order_relaxed); }

bool x11_window_size(SDL_Window* window, int& width, int& height) {
  ::Window xwindow = 0;
  Display* display = display_of(window, &xwindow);
  if (display == nullptr) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth) == 0) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

std::optional<uint64_t> x11_make_child(SDL_Window* parent, int width, int height) {
  ::Window parent_window = 0;
  Display* display = display_of(parent, &parent_window);
  if (display == nullptr || width <= 0 || height <= 0) return std::nullopt;
  x11_error_flag.store(false, std::memory_order_relaxed);
  // Black behind the picture until it is drawn, as the parent shows; no input selected.
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  attributes.event_mask = NoEventMask;
  const ::Window child =
      XCreateWindow(display, parent_window, 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  XMapWindow(display, child);
  XSync(display, False);
  if (child == 0 || x11_error_seen()) return std::nullopt;
  return static_cast<uint64_t>(child);
}

void x11_child_events(SDL_Window* child) {
  ::Window window = 0;
  Display* display = display_of(child, &window);
  if (display == nullptr) return;
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  XFlush(display);
}

void x11_resize_child(SDL_Window* parent, uint64_t child, int width, int height) {
  Display* display = display_of(parent, nullptr);
  if (display == nullptr || width <= 0 || height <= 0) return;
  XResizeWindow(display, static_cast<::Window>(child), static_cast<unsigned>(width),
                static_cast<unsigned>(height));
}

void x11_destroy_child(SDL_Window* parent, uint64_t child) {
  Display* display = display_of(parent, nullptr);
  if (display == nullptr) return;
  XDestroyWindow(display, static_cast<::Window>(child));
  XFlush(display);
}

bool x11_window_still_there(SDL_Window* window) {
  ::Window xwindow = 0;
  Display* display = display_of(window, &xwindow);
  if (display == nullptr) return false;
  // Errors of earlier requests still on their way (the GL driver's, say, as it fails) are taken
  // in first: only this request's answer says whether the window is there.
  XSync(display, False);
  x11_error_flag.store(false, std::memory_order_relaxed);
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(display, xwindow, &attributes) != 0;
  XSync(display, False);
  if (found && !x11_error_seen()) return true;
  x11_error_flag.store(true, std::memory_order_relaxed);
  return false;
}

}  // namespace zav::host

// Xlib's XGetWindowAttributes, with one change: where the window cannot be asked about (it has
// been destroyed, the connection is gone) the answer is filled in as for an unmapped 1 x 1
// window on the screen's default visual, where Xlib leaves it as it was. The status is Xlib's.
// SDL reads a foreign window's attributes as it makes the GL renderer without looking at the
// status, and goes on to use the visual it found there: a window destroyed at that moment (a
// daemon done with its saver, the window's owner killed) left it reading uninitialised memory
// and ending the process inside libX11. With the filled answer SDL's next request fails as
// requests on a destroyed window do, and the host sees the window gone. The process's own
// definition takes the place of libX11's for every library, SDL's among them.
extern "C" Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
  using Query = Status (*)(Display*, Window, XWindowAttributes*);
  static const auto xlib_query = reinterpret_cast<Query>(::dlsym(RTLD_NEXT, "XGetWindowAttributes"));
  if (xlib_query == nullptr) return 0;
  const Status status = xlib_query(display, window, attributes);
  if (status == 0 && attributes != nullptr) {
    *attributes = XWindowAttributes{};
    const int screen = DefaultScreen(display);
    attributes->width = 1;
    attributes->height = 1;
    attributes->depth = DefaultDepth(display, screen);
    attributes->visual = DefaultVisual(display, screen);
    attributes->root = RootWindow(display, screen);
    attributes->c_class = InputOutput;
    attributes->colormap = DefaultColormap(display, screen);
    attributes->map_state = IsUnmapped;
    attributes->screen = ScreenOfDisplay(display, screen);
  }
  return status;
}
