// The language of zav.scr's own windows: Japanese where Windows' user interface is Japanese,
// English everywhere else.
#pragma once

#include <windows.h>

namespace zav::win {

// Whether the user's interface language is Japanese, whatever its region.
bool japanese_ui();

// The language of the resources to show: one that zav.scr has (Japanese or US English).
LANGID resource_language();

}  // namespace zav::win
