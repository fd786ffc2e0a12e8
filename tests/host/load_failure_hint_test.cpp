// The line the host adds when the program cannot load its data: the folder on drive A: and the
// first pattern file there that could not be opened or read. The program's own output stays.
#include "host/load_failure_hint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/host_main.h"
#include "host/run_loop.h"
#include "machine/machine.h"
#include "support/temp_folder.h"

#ifdef ZAV_WITH_PROGRAM
#include "app/program.h"
#endif

namespace zav::host {
namespace {

namespace fs = std::filesystem;

#ifdef ZAV_WITH_PROGRAM

const fs::path build_root = ZAV_BUILD_ROOT;
constexpr const char* names[] = {"zav16.bft", "zav24.bft", "zav32.bft", "zav48.bft", "zav64.bft"};

struct LoadRun {
  int status = 0;
  std::string output;
  std::vector<std::string> errors;
};

LoadRun run_on(const fs::path& data) {
  HostOptions options;
  options.fast = true;
  machine::Machine machine(machine_options(options, data));
  RunSettings settings;
  settings.frames = 2;
  settings.stop_requested = [] { return false; };
  LoadRun run;
  settings.output = [&](std::string_view text) { run.output += text; };
  const RunReport report = run_program(machine, program_main, settings, nullptr);
  run.status = report.status;
  run.errors = report.errors;
  return run;
}

TEST(LoadFailureHint, NamesTheFolderAndTheFirstFileThatCouldNotBeOpenedOrRead) {
  if (!fs::exists(build_root / names[0])) GTEST_SKIP() << "no pattern files in " << build_root;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;  // done to a copy of the whole set
    std::string expected;                        // after "zav: drive A: is <folder>; "
  };
  const Case cases[] = {
      {"an empty folder", [](const fs::path& d) { for (auto n : names) fs::remove(d / n); },
       "zav16.bft could not be opened (no such file)"},
      {"one file missing, one cut short after it",
       [](const fs::path& d) {
         fs::resize_file(d / "zav48.bft", 10);
         fs::remove(d / "zav32.bft");
       },
       "zav32.bft could not be opened (no such file)"},
      {"a file cut short", [](const fs::path& d) { fs::resize_file(d / "zav24.bft", 100); },
       "zav24.bft could not be read: it ends after 100 bytes, before what the program needed"},
      {"a file that is no pattern file",
       [](const fs::path& d) {
         std::fstream f(d / "zav64.bft", std::ios::in | std::ios::out | std::ios::binary);
         f.write("JUNKJUNK", 8);
       },
       "zav64.bft could not be read as a pattern file"},
  };
  for (const Case& c : cases) {
    const test::TempFolder folder;
    const fs::path& dir = folder.path();
    for (auto n : names) fs::copy_file(build_root / n, dir / n);
    c.spoil(dir);
    const LoadRun run = run_on(dir);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.output, "\nerror : can't load data\n\n") << c.what << ": the program's own";
    ASSERT_EQ(run.errors.size(), 1u) << c.what;
    const std::string prefix = "zav: drive A: is " + dir.string() + "; ";
    EXPECT_EQ(run.errors[0].substr(0, prefix.size() + c.expected.size()), prefix + c.expected)
        << c.what;
  }
}

TEST(LoadFailureHint, NoLineWhenTheSetLoads) {
  if (!fs::exists(build_root / names[0])) GTEST_SKIP() << "no pattern files in " << build_root;
  const LoadRun run = run_on(build_root);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.errors.empty());
}

#endif

TEST(LoadFailureHint, ComesOnlyAfterTheProgramsReportEvenInPieces) {
  LoadWatch watch;
  watch.file_call({machine::DosFileEvent::Kind::open, "A:\\ZAV16.BFT", 0, false, 2, 0, 0, 0});
  watch.output("\nerror : can't lo");
  EXPECT_FALSE(watch.hint("/d")) << "not before the report is complete";
  watch.output("ad data\n");
  EXPECT_EQ(watch.hint("/d"), "zav: drive A: is /d; ZAV16.BFT could not be opened (no such file)");
}

}  // namespace
}  // namespace zav::host
