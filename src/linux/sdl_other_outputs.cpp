/*
 * Keeps a window with its own drawer on displays other than the first and repeats the picture on
 * them. open fills the list that the other calls walk. A display that cannot be used is left out,
 * so the rest still work.
 */
#include "linux/sdl_other_outputs.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "host/message_prefix.h"
#include "linux/gettext_translation.h"

namespace zav::host {

void SdlOtherOutputs::open(const char* title, Uint32 flags, const DrawerFor& drawer_for) {
  const int displays = SDL_GetNumVideoDisplays();
  // Display 0 is left out. SDL returns a negative count on failure, and then the loop does not
  // run.
  for (int display = 1; display < displays; ++display) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) continue;
    // At the display's corner and of its size: full screen then takes that display (on
    // Wayland, the output that SDL finds there).
    SDL_Window* window = SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h, flags);
    std::string error = window == nullptr ? SDL_GetError() : "";
    std::unique_ptr<SdlDrawer> drawer = window != nullptr ? drawer_for(window, error) : nullptr;
    if (drawer == nullptr) {
      if (window != nullptr) SDL_DestroyWindow(window);
      // SDL counts displays from 0 and the message from 1, so index 1 is told as display 2.
      const std::string line = message(
          gettext_say("display %s stays as it is: %s", {std::to_string(display + 1), error}));
      std::fprintf(stderr, "%s\n", line.c_str());
      continue;
    }
    outputs_.push_back({window, std::move(drawer)});
  }
}

void SdlOtherOutputs::show() {
  for (const Output& output : outputs_) SDL_ShowWindow(output.window);
}

void SdlOtherOutputs::present(std::span<const uint32_t> picture,
                              std::span<const uint64_t> versions) {
  for (const Output& output : outputs_) output.drawer->present(picture, versions);
}

void SdlOtherOutputs::redraw() {
  for (const Output& output : outputs_) output.drawer->redraw();
}

void SdlOtherOutputs::close() {
  for (Output& output : outputs_) {
    // The drawer was made on this window, so it goes first.
    output.drawer.reset();
    SDL_DestroyWindow(output.window);
  }
  // With the list empty, a second close does nothing.
  outputs_.clear();
}

}  // namespace zav::host
