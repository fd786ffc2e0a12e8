// The settings dialog (/c, /c:HWND, no argument): the saver's settings, OK saves them, Cancel
// and Escape leave them as they were.
#pragma once

#include <windows.h>

namespace zav::win {

// Shows the dialog owned by owner (none: on its own); the exit status: 0, or 1 when the
// settings could not be saved or the dialog not shown.
int show_settings_dialog(HWND owner);

}  // namespace zav::win
