/*
 * Connects briefly to the compositor to note which globals it announces, and turns the result into
 * a reason why SDL's driver cannot be used. probe_wayland() fills a WaylandGlobals through the
 * registry listener; wayland_unusable() then judges it without a connection.
 */
#include "linux/wayland_support.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "linux/gettext_translation.h"

namespace zav::host {

namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto* globals = static_cast<WaylandGlobals*>(data);
  const std::string_view name = interface;
  if (name == "wl_seat") globals->seat = true;
  if (name == "wl_shm") globals->shm = true;
  if (name == "xdg_wm_base") globals->shell = true;
  // Counted, as each output is announced as a global of its own.
  if (name == "wl_output") ++globals->outputs;
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registry_listener{on_global, on_global_remove};

}  // namespace

WaylandGlobals probe_wayland() {
  WaylandGlobals globals;
  // A null name means the one in $WAYLAND_DISPLAY, or wayland-0 where that is unset.
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    globals.error = std::strerror(errno);
    return globals;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &globals);
  // on_global() writes into the local globals during this round trip; the registry is destroyed
  // before the function returns it.
  globals.connected = wl_display_roundtrip(display) >= 0;
  if (!globals.connected) globals.error = "the compositor closed the connection";
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return globals;
}

std::string wayland_unusable(const WaylandGlobals& globals) {
  // Comes first: without a connection the other fields are still at their defaults and say nothing
  // about the compositor.
  if (!globals.connected) {
    return gettext_say("cannot connect to the Wayland compositor: %s", {globals.error});
  }
  // SDL 2.26's Wayland driver sets up the pointer of the first seat without looking whether
  // there is one, and the process ends in a segmentation fault (weston's headless backend has
  // no seat).
  if (!globals.seat) {
    return gettext_say("the Wayland compositor offers no seat (no keyboard or pointer), which "
                       "SDL needs to open a window there");
  }
  if (!globals.shell) return gettext_say("the Wayland compositor offers no xdg-shell for windows");
  return {};
}

}  // namespace zav::host
