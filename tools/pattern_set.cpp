#include "pattern_set.h"

#include <filesystem>

#include "app/pattern_set.h"

namespace bfnt {

PatternSet load_pattern_set(const std::string& dir) {
  PatternSet set;
  for (const std::string_view name : zav::pattern_file_names) {
    const std::string path = (std::filesystem::path(dir) / std::string(name)).string();
    const PatternFile file = load_pattern_file(path);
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
