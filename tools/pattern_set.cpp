#include "pattern_set.h"

#include <algorithm>
#include <filesystem>

#include "app/pattern_set.h"
#include "machine/firmware/dos_files.h"
#include "tool_messages.h"

namespace bfnt {

namespace {

namespace fs = std::filesystem;
using zav::machine::DosFiles;

}  // namespace

PatternSet load_pattern_set(const std::string& dir) {
  // Drive A: on the folder and the saver's own DOS file lookup: names in any case, no links,
  // nothing outside the folder, plain files only.
  DosFiles drive{fs::path(dir)};
  PatternSet set;
  for (const std::string_view name : zav::pattern_file_names) {
    const std::string dos_path = "A:\\" + std::string(name);
    const zav::machine::DosResult opened = drive.open(dos_path, 0);
    if (!opened.ok) throw Error(zav::machine::describe_open_failure(dir, dos_path).text());
    const uint16_t handle = opened.value;
    const std::string path = zav::machine::host_path_of(dir, name).string();
    const auto read = [&](std::span<uint8_t> out) -> std::size_t {
      const zav::machine::DosResult r =
          drive.read(handle, out.first(std::min<std::size_t>(out.size(), 0xFFFF)));
      if (!r.ok) throw Error(tr("%s: read failed", {path}));
      return r.value;
    };
    const PatternFile file = read_pattern_file_from(read, path);
    drive.close(handle);
    if (file.palette) {
      set.palette = *file.palette;
      set.palette_file = path;
    }
    for (const Pixels& pixels : file.patterns)
      set.patterns.push_back({file.width, file.height, file.transparent, pixels, path});
  }
  return set;
}

}  // namespace bfnt
