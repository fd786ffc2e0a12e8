/* A pointer for a compositor that has none (a headless sway): a client of wlroots' virtual
 * pointer protocol (zwlr_virtual_pointer_manager_v1), which no Debian tool drives. The
 * protocol's two interfaces are declared here from its published description, so that no
 * generated code is needed. The pointer is made at the start and kept until standard input
 * ends, so that clients started meanwhile find a seat with a pointer (one that appears later
 * is taken up by each client in its own time, and moves sent before that are lost). Each line
 * of standard input is one step; "ok" on standard output says that the compositor has taken it
 * (a round trip), and "ready" at the start that the pointer is there:
 *   move:DX,DY   a relative move of the pointer, in pixels
 *   click        the left button pressed and released
 * Exit status 0 when every step reached the compositor, 1 when it offers no virtual pointer,
 * 2 on a step it does not know.
 *
 *   cc -o wayland_pointer tests/host/wayland_pointer.c -lwayland-client
 *   printf 'move:400,300\nmove:3,0\nclick\n' | wayland_pointer
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static const struct wl_interface zwlr_virtual_pointer_v1_interface;

static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL, NULL};
static const struct wl_interface *create_types[] = {&wl_seat_interface,
                                                    &zwlr_virtual_pointer_v1_interface};

static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types},
    {"destroy", "", no_types},
};
static const struct wl_interface zwlr_virtual_pointer_manager_v1_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL};

enum { MOTION = 0, BUTTON = 2, FRAME = 4, DESTROY = 8 };
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},          {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},          {"axis", "uuf", no_types},
    {"frame", "", no_types},              {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},        {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
static const struct wl_interface zwlr_virtual_pointer_v1_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL};

static struct wl_proxy *manager;
static struct wl_seat *seat;

static void on_global(void *data, struct wl_registry *registry, uint32_t name,
                      const char *interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, "wl_seat") == 0 && seat == NULL) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  }
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(void) {
  struct wl_display *display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "wayland_pointer: no Wayland display\n");
    return 1;
  }
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (manager == NULL) {
    fprintf(stderr, "wayland_pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  struct wl_proxy *pointer = wl_proxy_marshal_constructor(
      manager, 0, &zwlr_virtual_pointer_v1_interface, seat, NULL);
  wl_display_roundtrip(display);
  printf("ready\n");
  fflush(stdout);
  char step[64];
  while (fgets(step, sizeof step, stdin) != NULL) {
    step[strcspn(step, "\n")] = '\0';
    int dx = 0, dy = 0;
    if (sscanf(step, "move:%d,%d", &dx, &dy) == 2) {
      wl_proxy_marshal(pointer, MOTION, now_ms(), wl_fixed_from_int(dx), wl_fixed_from_int(dy));
      wl_proxy_marshal(pointer, FRAME);
    } else if (strcmp(step, "click") == 0) {
      const uint32_t left = 0x110; /* BTN_LEFT */
      wl_proxy_marshal(pointer, BUTTON, now_ms(), left, 1);
      wl_proxy_marshal(pointer, FRAME);
      wl_display_roundtrip(display);
      wl_proxy_marshal(pointer, BUTTON, now_ms(), left, 0);
      wl_proxy_marshal(pointer, FRAME);
    } else {
      fprintf(stderr, "wayland_pointer: no such step: %s\n", step);
      return 2;
    }
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "wayland_pointer: the compositor closed the connection\n");
      return 1;
    }
    printf("ok\n");
    fflush(stdout);
  }
  wl_proxy_marshal(pointer, DESTROY);
  wl_proxy_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
