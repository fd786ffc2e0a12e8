// The little of X11 that SDL 2 does not do for a window it did not create: finding the root
// window, hearing of the window's size changes, and surviving the window being destroyed
// under us (a screen-saver daemon does that when it is done with its saver) or the X server
// going away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace zav::host {

// Replaces Xlib's handlers, which end the process, by zav's own, for every connection made
// from now on: called before the first Xlib call, before SDL opens anything. An X error is only
// noted (see x11_error_seen). A broken connection is noted (x11_connection_lost), the run is
// asked to end, and the thread that found it, when it is not the main thread, stays in the
// handler for good: returning would take it back into the libraries that called Xlib, some of
// which crash on a dead connection, and Xlib would then exit. The run ends without it.
void x11_install_handlers();

// The window to draw into on the display in $DISPLAY: the given one, once it is known to
// exist (SDL would end the process over a bad id), or the root window.
std::optional<uint64_t> x11_target_window(std::optional<uint64_t> id, std::string& error);

// Asks the X server for the window's configure and expose events on SDL's own connection, so
// that SDL's event loop follows the window's size, and replaces Xlib's error handler (which
// ends the process) by one that only notes the error.
bool x11_watch_window(SDL_Window* window, std::string& error);

// Replaces Xlib's error handler by the noting one, for a window of our own (someone may
// destroy it under us as well).
void x11_trap_errors();

// True once an X request has failed since x11_watch_window or x11_trap_errors: the window may
// be gone.
bool x11_error_seen();

// After an X error: whether the window is still there, asked of the server (a round trip). An
// error of some other request (SDL's own questions when the screens change, say, as xrandr
// changes them) is then forgotten; a window that is gone leaves the error noted.
bool x11_window_still_there(SDL_Window* window);

// The window's size as the X server has it now (a round trip): what a GL driver that asks the
// server itself will draw. False when it cannot be had.
bool x11_window_size(SDL_Window* window, int& width, int& height);

// A window of zav's own inside the given one, at its corner and of the given size, for the GL
// driver to draw into: that driver asks the server for its drawable's size at each picture and
// sends the whole of it, so it is given a window whose size only zav sets (x11_resize_child),
// never a size that zav has not checked. It takes the parent's visual and selects no device
// events, so that keys, buttons and the pointer go on to the parent as before. Nothing when the
// parent cannot have one (it has gone).
std::optional<uint64_t> x11_make_child(SDL_Window* parent, int width, int height);

// Once SDL has taken the child: it hears only the child's exposures and size from now on
// (whatever SDL selected on it), so that device events still reach the parent.
void x11_child_events(SDL_Window* child);

// Gives the child that size, in the queue ahead of what the GL driver asks and sends next on
// the same connection. SDL hears of it as of any resize (the child's own configure event).
void x11_resize_child(SDL_Window* parent, uint64_t child, int width, int height);

// Destroys the child (SDL does not destroy a window it did not make).
void x11_destroy_child(SDL_Window* parent, uint64_t child);

// Where a broken connection is found on the main thread (a screen called inline), the
// handler returns: on the window's connection Xlib then leaves the process running, its calls
// on the connection return at once, and the run can end in order, its screenshot written.
void x11_survive_connection_loss(SDL_Window* window);

// Writes the window's title again as ICCCM's WM_NAME of type STRING. In a UTF-8 locale SDL
// labels that property with the locale's own encoding ("UTF-8"), which is no type ICCCM knows:
// tools that read WM_NAME (xdotool, older window managers) then find no name at all. The
// title is Latin-1; _NET_WM_NAME, which SDL also sets, is left as it is.
void x11_name_window(SDL_Window* window, const char* title);

// True once the connection to the X server has broken.
bool x11_connection_lost();

// True when the local X server of $DISPLAY still takes connections: a connection that broke
// while it does was cut by the server (xkill, XKillClient), the server itself is up.
bool x11_server_listening();

}  // namespace zav::host
