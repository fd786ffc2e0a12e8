/*
 * Builds an ordered list of candidate folders from the executable's place, the environment and the
 * installed folder, then walks it until one folder passes a trial open of each pattern file. The
 * trial goes through machine::DosFiles, so a folder is judged by what the drive can open and not
 * by a plain existence check. A folder that fails but holds some pattern file is recorded with the
 * reason, and the walk goes on.
 */
#include "linux/data_lookup.h"

#include <algorithm>
#include <optional>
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
  // Unset variables come in as empty text, which is not an absolute path, so they end as the empty
  // path too.
  return path.is_absolute() ? path : std::filesystem::path{};
}

std::string_view variable(const DataPlaces& places, const char* name) {
  // Calling an empty std::function would throw, so without an environment each variable reads as
  // unset.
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
    // On the last piece colon is npos and substr takes the rest. "/a::b" adds only /a/zav: the
    // empty piece and the relative b drop out.
    const std::filesystem::path dir = absolute_or_empty(dirs.substr(0, colon));
    if (!dir.empty()) folders.push_back(dir / "zav");
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }

  if (!places.installed.empty()) folders.push_back(places.installed);
  if (!places.executable_dir.empty()) {
    // An executable_dir of /opt/x/bin gives /opt/x/share/zav.
    folders.push_back(places.executable_dir.parent_path() / "share" / "zav");
  }
  return folders;
}

namespace {

// The first pattern file that drive A: on the folder does not open, if any.
std::optional<std::string_view> first_missing(const std::filesystem::path& folder) {
  machine::DosFiles drive(folder);
  for (const std::string_view name : pattern_file_names) {
    const machine::DosResult opened = drive.open("A:\\" + std::string(name), 0);
    if (!opened.ok) return name;
    drive.close(opened.value);
  }
  return std::nullopt;
}

// Whether the folder holds anything of a set, or cannot be listed to tell.
bool holds_part_of_a_set(const std::filesystem::path& folder) {
  std::error_code ec;
  // A path that does not exist, or whose status cannot be read, counts as holding nothing.
  if (!std::filesystem::is_directory(folder, ec)) return false;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return true;
  for (const auto& entry : entries) {
    const std::string name = machine::ascii_upper(entry.path().filename().string());
    for (const std::string_view file : pattern_file_names) {
      if (name == machine::ascii_upper(file)) return true;
    }
  }
  return false;
}

}  // namespace

bool is_data_folder(const std::filesystem::path& folder) { return !first_missing(folder); }

DataLookup look_up_data(const DataPlaces& places) {
  DataLookup lookup;
  for (const std::filesystem::path& folder : data_search_path(places)) {
    // The comparison is lexical, so one folder reached by two different paths, say through a link,
    // is tried twice.
    if (std::find(lookup.tried.begin(), lookup.tried.end(), folder) != lookup.tried.end()) continue;
    lookup.tried.push_back(folder);
    const std::optional<std::string_view> missing = first_missing(folder);
    if (!missing) {
      lookup.folder = folder;
      lookup.found = true;
      return lookup;
    }
    if (holds_part_of_a_set(folder)) {
      lookup.passed_over.push_back(
          {folder, machine::describe_open_failure(folder, "A:\\" + std::string(*missing)).text()});
    }
  }
  // found is still false here, which tells this fallback from a real hit on the installed folder.
  lookup.folder = places.installed;
  return lookup;
}

std::filesystem::path find_data_directory(const DataPlaces& places) {
  return look_up_data(places).folder;
}

}  // namespace zav::host
