// Where the pattern files are looked for when --data names no folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/data_lookup.h"
#include "support/temp_folder.h"

namespace zav::host {
namespace {

namespace fs = std::filesystem;

struct FakeEnvironment {
  std::map<std::string, std::string> values;
  Environment reader() const {
    return [this](const char* name) -> const char* {
      auto it = values.find(name);
      return it == values.end() ? nullptr : it->second.c_str();
    };
  }
};

TEST(DataLookup, SearchesTheExecutableUserSystemAndInstalledFoldersInOrder) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"all set",
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data/u"}, {"XDG_DATA_DIRS", "/a:/b/c"}},
       {"/opt/z/bin", "/data/u/zav", "/a/zav", "/b/c/zav", "/usr/share/zav", "/opt/z/share/zav"}},
      {"defaults from HOME",
       {{"HOME", "/home/u"}},
       {"/opt/z/bin", "/home/u/.local/share/zav", "/usr/local/share/zav", "/usr/share/zav",
        "/usr/share/zav", "/opt/z/share/zav"}},
      {"empty and relative entries are left out",
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}, {"XDG_DATA_DIRS", "::rel:/s:"}},
       {"/opt/z/bin", "/home/u/.local/share/zav", "/s/zav", "/usr/share/zav", "/opt/z/share/zav"}},
      {"no HOME and no XDG_DATA_HOME",
       {{"XDG_DATA_DIRS", "/s"}},
       {"/opt/z/bin", "/s/zav", "/usr/share/zav", "/opt/z/share/zav"}},
  };
  for (const Case& c : cases) {
    FakeEnvironment env{c.env};
    const std::vector<fs::path> found =
        data_search_path({"/opt/z/bin", "/usr/share/zav", env.reader()});
    std::vector<std::string> names;
    for (const fs::path& p : found) names.push_back(p.string());
    EXPECT_EQ(names, c.expected) << c.what;
  }
}

TEST(DataLookup, TakesTheFirstFolderThatHoldsTheFirstPatternFile) {
  const test::TempFolder folder;
  const fs::path& root = folder.path();
  const fs::path exe = root / "bin", home = root / "home" / "zav", sys1 = root / "s1" / "zav",
                 sys2 = root / "s2" / "zav", installed = root / "installed";
  for (const fs::path& dir : {exe, home, sys1, sys2, installed}) fs::create_directories(dir);
  FakeEnvironment env{{{"XDG_DATA_HOME", (root / "home").string()},
                       {"XDG_DATA_DIRS", (root / "s1").string() + ":" + (root / "s2").string()}}};
  const DataPlaces places{exe, installed, env.reader()};
  const auto put = [](const fs::path& dir, const char* name) { std::ofstream(dir / name) << "x"; };

  // Nothing anywhere: the installed folder, where the program then reports what it misses.
  EXPECT_EQ(find_data_directory(places), installed);
  // A folder with other pattern files but not the first is no data folder.
  put(sys2, "zav24.bft");
  EXPECT_EQ(find_data_directory(places), installed);
  // Each folder put in place wins over those after it.
  for (const fs::path& dir : {installed, sys2, sys1, home, exe}) {
    put(dir, first_pattern_file);
    EXPECT_EQ(find_data_directory(places), dir);
  }
  // A folder named zav16.bft is no file.
  fs::remove(exe / first_pattern_file);
  fs::create_directory(exe / first_pattern_file);
  EXPECT_EQ(find_data_directory(places), home);
}

}  // namespace
}  // namespace zav::host
