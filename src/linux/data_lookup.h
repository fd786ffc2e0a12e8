// Where drive A:, the folder of the pattern files, comes from when --data names none: the
// first of these folders from which drive A: opens every pattern file, found as the drive
// finds them (names in any case, no links, plain files only, readable).
//   1. the executable's own folder (a build tree keeps them beside zav);
//   2. $XDG_DATA_HOME/zav, by default ~/.local/share/zav (a user's own set);
//   3. each folder of $XDG_DATA_DIRS in order, by default /usr/local/share:/usr/share, + /zav;
//   4. the folder the build installs into;
//   5. share/zav beside the executable's bin folder (an installed tree moved elsewhere).
// When none holds it, the installed folder, so that the program says it cannot load its data.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zav::host {

// Reads one environment variable (null when unset); std::getenv in the real host.
using Environment = std::function<const char*(const char*)>;

struct DataPlaces {
  std::filesystem::path executable_dir;  // empty when unknown
  std::filesystem::path installed;       // the build's installed data folder
  Environment environment;
};

// The folders to look in, in order (a folder may come twice).
std::vector<std::filesystem::path> data_search_path(const DataPlaces& places);

// Whether drive A: on the folder opens all the pattern files.
bool is_data_folder(const std::filesystem::path& folder);

// The first folder of data_search_path that is a data folder, else places.installed.
std::filesystem::path find_data_directory(const DataPlaces& places);

// The lookup in full, for what the user is told: the folder taken, and on the way to it each
// folder that holds something of a set (a file of the set under its name in any case, a link
// under such a name, or a listing that cannot be read) and was passed over, with why.
struct PassedOver {
  std::filesystem::path folder;
  std::string why;  // as drive A: says it: "/home/u/.local/share/zav/zav16.bft: is a symbolic link, ..."
};
struct DataLookup {
  std::filesystem::path folder;  // as find_data_directory
  bool found = false;            // false: no folder held a set
  std::vector<PassedOver> passed_over;
  std::vector<std::filesystem::path> tried;  // every folder looked in, each once, in order
};
DataLookup look_up_data(const DataPlaces& places);

}  // namespace zav::host
