// The window's icon: zav's own 64 x 64 icon (the emblem from its picture), built into the
// executable from the hicolor theme's PNG, for window managers and task bars that show one.
#pragma once

struct SDL_Window;

namespace zav::host {

void set_window_icon(SDL_Window* window);

}  // namespace zav::host
