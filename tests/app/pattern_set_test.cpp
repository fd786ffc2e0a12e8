// The program's table of pattern files is the build's list (assets/pattern_files.cmake), name
// for name and in order: the files the build makes, zav.scr carries and the page fetches are
// the ones the program loads.
#include "app/pattern_set.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zav {
namespace {

TEST(PatternSet, TheProgramsTableIsTheBuildsList) {
  std::istringstream list(ZAV_PATTERN_FILES);
  std::vector<std::string> build_list;
  for (std::string name; list >> name;) build_list.push_back(name);
  const std::vector<std::string> table(pattern_file_names.begin(), pattern_file_names.end());
  EXPECT_EQ(table, build_list);
}

}  // namespace
}  // namespace zav
