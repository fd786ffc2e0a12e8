// The screen saver's settings, as the settings dialog shows them and the registry keeps them
// (HKEY_CURRENT_USER\Software\zav), and the command line that a run with them gets.
#pragma once

#include <string>
#include <vector>

namespace zav::win {

struct SaverSettings {
  bool benchmark = false;       // the program's /B
  bool speed_up = false;        // the program's /S
  std::string scaling = "sharp";  // --scaling: sharp, integer or nearest
  bool crt_aspect = false;      // --aspect 4:3
  bool show_fps = false;        // --fps
  bool operator==(const SaverSettings&) const = default;
};

inline constexpr const char* scaling_choices[] = {"sharp", "integer", "nearest"};

// Host options first, then the program's.
std::vector<std::string> settings_arguments(const SaverSettings& settings);

// The settings kept for this user; the defaults for what is missing or not understood.
SaverSettings load_settings();
// False when the registry refused them.
bool save_settings(const SaverSettings& settings);

}  // namespace zav::win
