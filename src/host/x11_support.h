// The little of X11 that SDL 2 does not do for a window it did not create: finding the root
// window, hearing of the window's size changes, and surviving the window being destroyed
// under us (a screen-saver daemon does that when it is done with its saver).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace zav::host {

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

// True once an X request has failed since x11_watch_window or x11_trap_errors: the window is
// gone or unusable.
bool x11_error_seen();

// Xlib ends the process when the connection to the X server breaks (the server killed, the
// connection lost). From here on a broken connection is only noted instead: Xlib's calls on it
// return at once, and the run can end in order, its screenshot written.
void x11_survive_connection_loss(SDL_Window* window);

// True once the connection to the X server has broken.
bool x11_connection_lost();

}  // namespace zav::host
