// Where the pattern files are looked for when --data names no folder.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/pattern_set.h"
#include "linux/data_lookup.h"
#include "support/normal_user.h"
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

void put_set(const fs::path& dir, bool upper_case = false) {
  for (const std::string_view name : pattern_file_names) {
    std::string file(name);
    if (upper_case)
      for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(dir / file) << "x";
  }
}

TEST(DataLookup, TakesTheFirstFolderThatHoldsTheWholeSet) {
  const zav::test::TempFolder temp;
  const fs::path root = temp.path();
  const fs::path exe = root / "bin", home = root / "home" / "zav", sys1 = root / "s1" / "zav",
                 sys2 = root / "s2" / "zav", installed = root / "installed";
  for (const fs::path& dir : {exe, home, sys1, sys2, installed}) fs::create_directories(dir);
  FakeEnvironment env{{{"XDG_DATA_HOME", (root / "home").string()},
                       {"XDG_DATA_DIRS", (root / "s1").string() + ":" + (root / "s2").string()}}};
  const DataPlaces places{exe, installed, env.reader()};

  // Nothing anywhere: the installed folder, where the program then reports what it misses,
  // and every folder tried, once each; none held a part of a set.
  EXPECT_EQ(find_data_directory(places), installed);
  const DataLookup none = look_up_data(places);
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.passed_over.empty());
  EXPECT_EQ(none.tried, (std::vector<fs::path>{exe, home, sys1, sys2, installed, root / "share" / "zav"}));
  // A folder with all but one of the files is no data folder.
  put_set(sys2);
  fs::remove(sys2 / "zav48.bft");
  EXPECT_EQ(find_data_directory(places), installed);
  // Each folder put in place wins over those after it; names in any case count.
  for (const fs::path& dir : {installed, sys2, sys1, home, exe}) {
    put_set(dir, dir == home);
    EXPECT_EQ(find_data_directory(places), dir);
  }
  // A folder named zav16.bft is no file.
  fs::remove(exe / "zav16.bft");
  fs::create_directory(exe / "zav16.bft");
  EXPECT_EQ(find_data_directory(places), home);
}

// What drive A: would not load from is passed over to the next folder: a set of links, or a
// folder the user may not read.
TEST(DataLookup, PassesOverFoldersThatDriveACannotLoad) {
  const zav::test::TempFolder temp;
  const fs::path linked = temp.path() / "linked", good = temp.path() / "good";
  fs::create_directories(linked);
  fs::create_directories(good);
  put_set(good);
  std::error_code no_links;
  for (const std::string_view name : pattern_file_names)
    fs::create_symlink(good / std::string(name), linked / std::string(name), no_links);
  FakeEnvironment env{{{"XDG_DATA_DIRS", (temp.path() / "none").string()}}};
  if (!no_links) {
    EXPECT_FALSE(is_data_folder(linked));
    EXPECT_EQ(find_data_directory({linked, good, env.reader()}), good);
    // Said, with the reason that drive A: gives.
    const DataLookup lookup = look_up_data({linked, good, env.reader()});
    EXPECT_TRUE(lookup.found);
    ASSERT_EQ(lookup.passed_over.size(), 1u);
    EXPECT_EQ(lookup.passed_over[0].folder, linked);
    EXPECT_EQ(lookup.passed_over[0].why,
              (linked / "zav16.bft").string() + ": is a symbolic link, which drive A: does not follow");
  }
  // A folder with only the edited file of a set is passed over, and said to be.
  const fs::path partial = temp.path() / "partial";
  fs::create_directories(partial);
  std::ofstream(partial / "ZAV24.BFT") << "x";
  const DataLookup lookup = look_up_data({partial, good, env.reader()});
  ASSERT_EQ(lookup.passed_over.size(), 1u);
  EXPECT_EQ(lookup.passed_over[0].why, (partial / "zav16.bft").string() + ": no such file (looked for in any case)");
  EXPECT_TRUE(is_data_folder(good));
#ifndef _WIN32
  const fs::path closed = temp.path() / "closed";
  fs::create_directories(closed);
  put_set(closed);
  fs::permissions(closed, fs::perms::none);
  const std::optional<bool> passed_over = zav::test::as_normal_user(
      [&] { return find_data_directory({closed, good, env.reader()}) == good; });
  fs::permissions(closed, fs::perms::owner_all);
  if (!passed_over) GTEST_SKIP() << "cannot run as a normal user";
  EXPECT_TRUE(*passed_over);
#endif
}

}  // namespace
}  // namespace zav::host
