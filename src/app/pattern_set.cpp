/*
 * Feeds the fixed file names through make_pattern_path to the loader, then judges the outcome by
 * the sizes in the table alone.
 */
#include "app/pattern_set.h"

#include "patterns/bfnt_loader.h"

namespace zav {

void load_pattern_set(Patterns& patterns, const ProgramDirectory& directory) {
  for (const std::string_view name : pattern_file_names) {
    PatternPath path;
    // A path that does not fit skips only its own file.
    if (!make_pattern_path(directory, name, path)) continue;
    load_pattern_file(patterns, path.text.data());
  }
}

bool pattern_set_complete(const PatternTable& table) {
  for (int index = 0; index < required_patterns; ++index) {
    if (table.size[index] == 0) return false;
  }
  return true;
}

}  // namespace zav
