// Full screen on every output: the window on the first display is SdlScreen's own; this holds
// one more full-screen window for each further display (monitor, or Wayland output), each
// with a drawer of the same kind, all showing the one picture of the one machine.
#pragma once

#include <SDL_stdinc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "linux/sdl_drawer.h"

struct SDL_Window;

namespace zav::host {

class SdlOtherOutputs {
 public:
  using DrawerFor = std::function<std::unique_ptr<SdlDrawer>(SDL_Window*, std::string& error)>;

  SdlOtherOutputs() = default;
  ~SdlOtherOutputs() { close(); }
  SdlOtherOutputs(const SdlOtherOutputs&) = delete;
  SdlOtherOutputs& operator=(const SdlOtherOutputs&) = delete;

  // A window with these flags (full screen among them) on each display after the first; a
  // display whose window or drawer cannot be had is left out, with a line on standard error.
  void open(const char* title, Uint32 flags, const DrawerFor& drawer_for);
  void show();
  void present(std::span<const uint32_t> picture, std::span<const uint64_t> versions);
  void redraw();
  void close();
  std::size_t size() const { return outputs_.size(); }

 private:
  struct Output {
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlDrawer> drawer;
  };
  std::vector<Output> outputs_;
};

}  // namespace zav::host
