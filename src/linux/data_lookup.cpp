#include "linux/data_lookup.h"

#include <string>
#include <string_view>

#include "app/pattern_set.h"
#include "machine/firmware/dos_files.h"

namespace zav::host {

namespace {

// XDG_DATA_HOME and XDG_DATA_DIRS count only where they name absolute paths; a relative one
// is ignored, as the desktop's other programs ignore it.
std::filesystem::path absolute_or_empty(std::string_view text) {
  std::filesystem::path path{std::string(text)};
  return path.is_absolute() ? path : std::filesystem::path{};
}

std::string_view variable(const DataPlaces& places, const char* name) {
  const char* value = places.environment ? places.environment(name) : nullptr;
  return value != nullptr ? std::string_view(value) : std::string_view{};
}

}  // namespace

std::vector<std::filesystem::path> data_search_path(const DataPlaces& places) {
  std::vector<std::filesystem::path> folders;
  if (!places.executable_dir.empty()) folders.push_back(places.executable_dir);

  std::filesystem::path data_home = absolute_or_empty(variable(places, "XDG_DATA_HOME"));
  if (data_home.empty()) {
    const std::filesystem::path home = absolute_or_empty(variable(places, "HOME"));
    if (!home.empty()) data_home = home / ".local" / "share";
  }
  if (!data_home.empty()) folders.push_back(data_home / "zav");

  std::string_view dirs = variable(places, "XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::filesystem::path dir = absolute_or_empty(dirs.substr(0, colon));
    if (!dir.empty()) folders.push_back(dir / "zav");
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }

  if (!places.installed.empty()) folders.push_back(places.installed);
  if (!places.executable_dir.empty()) {
    folders.push_back(places.executable_dir.parent_path() / "share" / "zav");
  }
  return folders;
}

bool is_data_folder(const std::filesystem::path& folder) {
  machine::DosFiles drive(folder);
  for (const std::string_view name : pattern_file_names) {
    const machine::DosResult opened = drive.open("A:\\" + std::string(name), 0);
    if (!opened.ok) return false;
    drive.close(opened.value);
  }
  return true;
}

std::filesystem::path find_data_directory(const DataPlaces& places) {
  for (const std::filesystem::path& folder : data_search_path(places)) {
    if (is_data_folder(folder)) return folder;
  }
  return places.installed;
}

}  // namespace zav::host
