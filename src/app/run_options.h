// The command line: the two options, and the program's directory, taken from its own path, in
// which the pattern files are looked for.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zav {

struct RunOptions {
  bool benchmark = false;  // "/B": landscape and frame counter only, as fast as possible
  bool speed_up = false;   // "/S": patterns drawn without their green and intensity planes
};

// Reads the arguments after the first. Only the first two characters of an argument count; one
// that does not begin with "-" or "/" is ignored. False for any other option letter (or none):
// the usage text is due, and the options already read do not count.
bool parse_run_options(int argc, const char* const* argv, RunOptions& options);

constexpr std::size_t path_buffer_size = 80;  // bytes, the terminating zero included

// The directory of the program's own path, with its trailing backslash; empty when the path
// has no backslash (the pattern files are then looked for in the current directory).
struct ProgramDirectory {
  std::array<char, path_buffer_size> text{};
  bool too_long = false;  // no room left in a path buffer for it
};

ProgramDirectory program_directory(const char* program_path);

struct PatternPath {
  std::array<char, path_buffer_size> text{};
};

// Joins the directory and a file name; false when the two do not fit in one path buffer.
bool make_pattern_path(const ProgramDirectory& directory, std::string_view file_name,
                       PatternPath& path);

}  // namespace zav
