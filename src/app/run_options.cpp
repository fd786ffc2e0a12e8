/*
 * Turns argument strings into flags, and the program's own path into pattern file paths by way of
 * a directory that is cut once and joined to each name.
 */
#include "app/run_options.h"

#include <cstring>
#include <string_view>

namespace zav {

bool parse_run_options(int argc, const char* const* argv, RunOptions& options) {
  // Flags gather in a local copy, so a false return leaves the caller's options untouched.
  RunOptions read;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr || (arg[0] != '-' && arg[0] != '/')) continue;
    // A lone "/" has its terminating zero here and lands in default.
    switch (arg[1]) {
      case 's':
      case 'S':
        read.speed_up = true;
        break;
      case 'b':
      case 'B':
        read.benchmark = true;
        break;
      default:
        return false;
    }
  }
  options = read;
  return true;
}

ProgramDirectory program_directory(const char* program_path) {
  ProgramDirectory directory;
  const std::string_view path = program_path != nullptr ? program_path : "";
  const std::size_t backslash = path.rfind('\\');
  if (backslash == std::string_view::npos) return directory;
  const std::string_view kept = path.substr(0, backslash + 1);
  // An equal size is refused too: 79 characters fit with their zero, 80 do not.
  if (kept.size() >= directory.text.size()) {
    directory.too_long = true;
    return directory;
  }
  std::memcpy(directory.text.data(), kept.data(), kept.size());
  return directory;
}

bool make_pattern_path(const ProgramDirectory& directory, std::string_view file_name,
                       PatternPath& path) {
  if (directory.too_long) return false;
  const std::size_t length = std::strlen(directory.text.data());
  if (length + file_name.size() + 1 > path.text.size()) return false;
  // The copies below bring no terminating zero; this fill supplies it.
  path.text.fill('\0');
  std::memcpy(path.text.data(), directory.text.data(), length);
  std::memcpy(path.text.data() + length, file_name.data(), file_name.size());
  return true;
}

}  // namespace zav
