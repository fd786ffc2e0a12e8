/*
 * Scales the picture into shared memory buffers and commits them to the window's surface. make()
 * binds wl_shm over a private event queue. present() asks free_buffer() for one that the
 * compositor has released, lets that buffer's scaler bring it up to date, then attaches, damages
 * and commits it. A committed buffer stays busy until its release event, which free_buffer() takes
 * in before it chooses. redraw() commits the buffer on show again, and clear() blackens them all.
 */
#include "linux/wayland_drawer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <string_view>

#include "linux/gettext_translation.h"

namespace zav::host {

namespace {

// Three buffers: one on show, one the compositor may still read, one to draw into.
constexpr std::size_t max_buffers = 3;

}  // namespace

// One block of shared memory with its two handles: the wl_buffer for the compositor and the
// mapping for drawing. The destructor skips what is null, so a buffer given up halfway through
// free_buffer() can simply be dropped.
struct WaylandDrawer::Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;   // the compositor's until it releases it
  bool fresh = true;   // nothing drawn into it yet
  PictureScaler scaler;

  ~Buffer() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (pixels != nullptr) munmap(pixels, bytes);
  }
};

namespace {

// data is the address given to wl_buffer_add_listener(). It stays valid as buffers_ grows, because
// the vector holds pointers and the Buffer itself does not move.
void on_release(void* data, wl_buffer*) { static_cast<WaylandDrawer::Buffer*>(data)->busy = false; }

constexpr wl_buffer_listener buffer_listener{on_release};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t) {
  if (std::string_view(interface) == "wl_shm") {
    *static_cast<wl_shm**>(data) =
        static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

// Nothing to do, but the entry must be there: libwayland aborts on an event whose listener
// function is null.
void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registry_listener{on_global, on_global_remove};

}  // namespace

WaylandDrawer::WaylandDrawer(SDL_Window* window, Aspect aspect, Scaling scaling)
    : window_(window), aspect_(aspect), scaling_(scaling) {}

std::unique_ptr<WaylandDrawer> WaylandDrawer::make(SDL_Window* window, Aspect aspect,
                                                   Scaling scaling, std::string& error) {
  SDL_SysWMinfo info;
  // SDL reads this version to know which layout of the struct the caller was built with, so it is
  // set before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    error = gettext_say("not a Wayland window");
    return nullptr;
  }
  std::unique_ptr<WaylandDrawer> drawer(new WaylandDrawer(window, aspect, scaling));
  drawer->display_ = info.info.wl.display;
  drawer->surface_ = info.info.wl.surface;
  drawer->queue_ = wl_display_create_queue(drawer->display_);
  // Objects made through the wrapper start out on queue_, and so do those made from them in turn:
  // registry, wl_shm, pool and buffers. Setting the queue on the display itself would move SDL's
  // events too.
  drawer->wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(drawer->display_));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(drawer->wrapper_), drawer->queue_);
  drawer->registry_ = wl_display_get_registry(drawer->wrapper_);
  wl_registry_add_listener(drawer->registry_, &registry_listener, &drawer->shm_);
  // The globals are announced in answer to the registry request, so after one round trip
  // on_global() has bound wl_shm if there is one.
  if (wl_display_roundtrip_queue(drawer->display_, drawer->queue_) < 0 || drawer->shm_ == nullptr) {
    error = gettext_say("the Wayland compositor offers no shared memory buffers");
    return nullptr;
  }
  return drawer;
}

// What lives on the queue is destroyed before the queue. The display and the surface came from
// SDL's window and are left to it.
WaylandDrawer::~WaylandDrawer() {
  drop_buffers();
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (wrapper_ != nullptr) wl_proxy_wrapper_destroy(wrapper_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void WaylandDrawer::drop_buffers() {
  buffers_.clear();
  // It points into buffers_ and would dangle.
  on_show_ = nullptr;
}

// A buffer of the window's size that the compositor is done with; a new one while there are
// fewer than max_buffers; null when all of them are still the compositor's.
WaylandDrawer::Buffer* WaylandDrawer::free_buffer(int width, int height) {
  // Runs the release events already read from the connection and does not wait for more.
  wl_display_dispatch_queue_pending(display_, queue_);
  // All buffers are made at one size and dropped together, so the first speaks for the rest.
  if (!buffers_.empty() && (buffers_.front()->width != width || buffers_.front()->height != height)) {
    drop_buffers();
  }
  for (const auto& buffer : buffers_) {
    if (!buffer->busy) return buffer.get();
  }
  if (buffers_.size() >= max_buffers) return nullptr;
  auto buffer = std::make_unique<Buffer>();
  buffer->scaler = PictureScaler(scaling_);
  buffer->width = width;
  buffer->height = height;
  const int stride = width * 4;
  // For 1920 x 1080 the stride is 7680 bytes and the buffer 8294400; the cast widens before the
  // multiplication.
  buffer->bytes = static_cast<std::size_t>(stride) * height;
  const int fd = memfd_create("zav", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* pixels = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(buffer->bytes)) == 0) {
    pixels = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (pixels == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  buffer->pixels = static_cast<uint32_t*>(pixels);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(buffer->bytes));
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The wl_buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so both
  // the pool and fd can go now.
  wl_shm_pool_destroy(pool);
  ::close(fd);
  wl_buffer_add_listener(buffer->buffer, &buffer_listener, buffer.get());
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

void WaylandDrawer::present(std::span<const uint32_t> picture, std::span<const uint64_t> versions) {
  // Set first, so that each early return below reports the picture as not shown.
  shown_ = false;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= 0 || height <= 0) return;
  Buffer* buffer = free_buffer(width, height);
  if (buffer == nullptr) return;
  rect_ = place_picture(width, height, aspect_, scaling_);
  const auto pitch = static_cast<std::size_t>(width);
  if (buffer->fresh) {
    fill_outside(buffer->pixels, pitch, width, height, rect_, 0);
    buffer->scaler.forget();
  }
  const std::vector<RowSpan>& written =
      buffer->scaler.draw(picture, versions, buffer->pixels, pitch, rect_);
  const bool whole = buffer->fresh;
  buffer->fresh = false;
  // All three must hold: a fresh buffer still has its bars to send, written rows have to go out,
  // and a buffer other than the one on show has yet to be attached.
  if (!whole && written.empty() && buffer == on_show_) {
    shown_ = true;  // what is on show is this picture already
    return;
  }
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  if (whole) {
    wl_surface_damage(surface_, 0, 0, width, height);
  } else {
    for (const RowSpan& span : written) wl_surface_damage(surface_, rect_.x, span.y, rect_.width, span.height);
  }
  wl_surface_commit(surface_);
  buffer->busy = true;
  on_show_ = buffer;
  // EAGAIN means that the socket is full: the requests stay queued and leave with a later flush,
  // so the picture counts as shown.
  shown_ = wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

void WaylandDrawer::redraw() {
  if (on_show_ == nullptr) return;
  wl_surface_attach(surface_, on_show_->buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, on_show_->width, on_show_->height);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

void WaylandDrawer::clear() {
  for (const auto& buffer : buffers_) {
    std::memset(buffer->pixels, 0, buffer->bytes);
    // Makes the next present() that draws into it paint the bars, reset its scaler and damage the
    // whole window.
    buffer->fresh = true;
  }
  redraw();
}

}  // namespace zav::host
