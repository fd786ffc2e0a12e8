// What SDL 2's Wayland driver needs to be told or asked about: whether the compositor can have
// SDL at all (it ends the process on a compositor without a seat), and a window surface that
// reaches the compositor without OpenGL (wayland_drawer.h).
#pragma once

#include <string>

namespace zav::host {

// What a Wayland compositor offers, asked on a connection of our own before SDL makes its own.
struct WaylandGlobals {
  bool connected = false;
  bool seat = false;     // wl_seat: keyboards and pointers
  bool shm = false;      // wl_shm: buffers in shared memory
  bool shell = false;    // xdg_wm_base: windows of applications
  int outputs = 0;
  std::string error;     // why no connection could be made
};
WaylandGlobals probe_wayland();

// Why SDL's Wayland driver cannot open a window with these globals; empty when it can.
std::string wayland_unusable(const WaylandGlobals& globals);

}  // namespace zav::host
