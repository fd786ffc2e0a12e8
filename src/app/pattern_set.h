// The five pattern files and the test that every pattern the scene draws was loaded.
#pragma once

#include <array>
#include <string_view>

#include "app/run_options.h"
#include "patterns/patterns.h"
#include "scene/pattern_roles.h"

namespace zav {

// In the order of loading; each file's patterns follow the last file's in the table. The build
// files and the web page take the names from assets/pattern_files.cmake; a test holds the two
// together.
inline constexpr std::array<std::string_view, 5> pattern_file_names{
    "zav16.bft", "zav24.bft", "zav32.bft", "zav48.bft", "zav64.bft"};

// Offers each file to the loader; a file that cannot be read, or whose path does not fit,
// simply adds no patterns.
void load_pattern_set(Patterns& patterns, const ProgramDirectory& directory);
// Entries 0 to 40 (required_patterns) all hold a pattern: the scene draws all of them but 10,
// which the files' unbroken runs of numbers hold all the same; a set without any cannot run.
bool pattern_set_complete(const PatternTable& table);

}  // namespace zav
