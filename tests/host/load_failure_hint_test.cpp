// The line the host adds when the program cannot load its data: the folder on drive A: and the
// first pattern file there that could not be opened or read, or that memory ran out and how
// much the set needs. The program's own output stays.
#include "host/load_failure_hint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/machine_setup.h"
#include "host/run_loop.h"
#include "machine/machine.h"
#include "support/temp_folder.h"

#include "app/program.h"

namespace zav::host {
namespace {

namespace fs = std::filesystem;

#ifdef ZAV_WITH_PROGRAM

const fs::path build_root = ZAV_BUILD_ROOT;
// The first name doubles as the probe for the whole set: the tests that need the files skip when
// it is not in build_root.
constexpr const char* names[] = {"zav16.bft", "zav24.bft", "zav32.bft", "zav48.bft", "zav64.bft"};

struct LoadRun {
  int status = 0;
  std::string output;
  std::vector<std::string> errors;
};

// Runs the program once with `data` as drive A: and gathers its status, its text and the host's
// error lines. `set` is applied before machine_options reads the options, so a case can change the
// machine's memory.
LoadRun run_on(const fs::path& data, const std::function<void(HostOptions&)>& set = {}) {
  HostOptions options;
  options.fast = true;
  if (set) set(options);
  machine::Machine machine(machine_options(options, data));
  RunSettings settings;
  settings.frames = 2;
  settings.stop_requested = [] { return false; };
  LoadRun run;
  // Text may come in pieces, so it is appended; the callback holds `run` by reference, which
  // therefore has to outlive run_program.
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
    std::function<void(HostOptions&)> set = {};  // the machine's options for the run
  };
  const Case cases[] = {
      {"an empty folder", [](const fs::path& d) { for (auto n : names) fs::remove(d / n); },
       "zav16.bft could not be opened (no such file)"},
      {"one file missing, one cut short after it",
       [](const fs::path& d) {
         // Both files are bad, but only the missing zav32.bft is expected in the line, because it
         // comes before zav48.bft in the load.
         fs::resize_file(d / "zav48.bft", 10);
         fs::remove(d / "zav32.bft");
       },
       "zav32.bft could not be opened (no such file)"},
      {"a link, as bfnt check names it",
       [](const fs::path& d) {
         // The link leads to the build's own file, so the refusal comes from its being a link and
         // not from its contents.
         fs::remove(d / "zav24.bft");
         fs::create_symlink(build_root / "zav24.bft", d / "zav24.bft");
       },
       "zav24.bft could not be opened (is a symbolic link, which drive A: does not follow)"},
      {"a file cut short", [](const fs::path& d) { fs::resize_file(d / "zav24.bft", 100); },
       "zav24.bft could not be read: it ends after 100 bytes, before what the program needed"},
      {"a file that is no pattern file",
       [](const fs::path& d) {
         // Opening with in and out together keeps the file's length and overwrites just its first
         // eight bytes; out alone would cut it to nothing and test a short file instead.
         std::fstream f(d / "zav64.bft", std::ios::in | std::ios::out | std::ios::binary);
         f.write("JUNKJUNK", 8);
       },
       "zav64.bft could not be read as a pattern file"},
      {"a file that is no pattern file, with little memory: not blamed on the memory",
       [](const fs::path& d) {
         // A whole set at 16 KB runs out on zav64.bft, as the next test expects; here zav16.bft
         // fails before that, and more memory would not cure it.
         std::fstream f(d / "zav16.bft", std::ios::in | std::ios::out | std::ios::binary);
         f.write("JUNKJUNK", 8);
       },
       "zav16.bft could not be read as a pattern file",
       [](HostOptions& o) { o.dos_kb = 16; }},
  };
  for (const Case& c : cases) {
    const test::TempFolder folder;
    const fs::path& dir = folder.path();
    for (auto n : names) fs::copy_file(build_root / n, dir / n);
    c.spoil(dir);
    const LoadRun run = run_on(dir, c.set);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.output, "\nerror : can't load data\n\n") << c.what << ": the program's own";
    ASSERT_EQ(run.errors.size(), 1u) << c.what;
    const std::string prefix = "zav: drive A: is " + dir.string() + "; ";
    // Only the start of the line is compared, so the host may add more after it; substr copes with
    // a line shorter than that.
    EXPECT_EQ(run.errors[0].substr(0, prefix.size() + c.expected.size()), prefix + c.expected)
        << c.what;
  }
}

// The least conventional memory in KB that the set in `data` loads with, found one KB at a
// time, and the program's exit status below it.
uint32_t least_memory(const fs::path& data, const machine::MachineOptions& like) {
  machine::MachineOptions options = like;
  options.drive_a = data;
  // Going up step by step assumes nothing about how the hint finds its figure, so the two can be
  // checked against each other. The other options, such as ems_pages, stay as in `like`, because
  // they change the need.
  for (uint32_t kb = 16; kb <= machine::max_dos_kb; ++kb) {
    options.dos_kb = kb;
    if (program_loads(program_main, {}, options)) return kb;
  }
  // No size was enough; the caller's ASSERT_GT then fails, as 0 is above no dos_kb.
  return 0;
}

TEST(LoadFailureHint, TooLittleMemoryIsToldWithWhatTheSetNeeds) {
  if (!fs::exists(build_root / names[0])) GTEST_SKIP() << "no pattern files in " << build_root;
  struct Case {
    const char* what;
    std::function<void(HostOptions&)> set;
    std::string where;  // the file it ran out on, when it stopped reading one
  };
  const Case cases[] = {
      {"--dos-kb 16", [](HostOptions& o) { o.dos_kb = 16; }, " while it loaded zav64.bft"},
      {"--dos-kb 40", [](HostOptions& o) { o.dos_kb = 40; }, " while it loaded zav64.bft"},
      {"--no-ems --dos-kb 64: without expanded memory the set needs more, after its last read",
       [](HostOptions& o) {
         o.ems_pages = 0;
         o.dos_kb = 64;
       },
       ""},
  };
  for (const Case& c : cases) {
    HostOptions options;
    c.set(options);
    const uint32_t needed = least_memory(build_root, machine_options(options, build_root));
    ASSERT_GT(needed, options.dos_kb) << c.what << ": the set loads with that much";
    const LoadRun run = run_on(build_root, c.set);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.output, "\nerror : can't load data\n\n") << c.what << ": the program's own";
    ASSERT_EQ(run.errors.size(), 1u) << c.what;
    // The whole line is compared here, and its figure comes from least_memory rather than a fixed
    // number, so it follows the pattern files.
    EXPECT_EQ(run.errors[0], "zav: drive A: is " + build_root.string() +
                                 "; the program's memory ran out" + c.where +
                                 ": this set needs --dos-kb " + std::to_string(needed) + " or more")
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

// A stand-in for the program that loads only with 100 KB or more, and counts its runs.
struct NeedsMemory {
  // A pointer, so the const call operator can still count and copies of the program share one
  // count.
  int* runs;
  int operator()(machine::Machine& machine, int, const char* const*) const {
    ++*runs;
    return machine.options().dos_kb >= 100 ? 0 : load_failure_status;
  }
};

TEST(LoadFailureHint, ComesOnlyWithTheLoadFailureStatus) {
  LoadWatch watch;
  // An open that failed with DOS error 2, file not found, is the only event the watch has seen.
  watch.file_call({machine::DosFileEvent::Kind::open, "A:\\ZAV16.BFT", 0, false, 2, 0, 0, 0});
  machine::MachineOptions machine;
  machine.drive_a = "/d";
  int runs = 0;
  const NeedsMemory program{&runs};
  // Even with a failed open on record, other statuses give no hint.
  for (int status : {0, usage_status, 3}) {
    EXPECT_FALSE(watch.hint(status, machine, program, {})) << status;
  }
  EXPECT_EQ(watch.hint(load_failure_status, machine, program, {}),
            "zav: drive A: is /d; ZAV16.BFT could not be opened (no such file)");
  EXPECT_EQ(runs, 0) << "a file that could not be opened needs no runs to tell";
}

TEST(LoadFailureHint, MemoryIsTriedInAHalvingSearch) {
  using Kind = machine::DosFileEvent::Kind;
  LoadWatch watch;
  // No call here fails: 1000 of the file's 4000 bytes are read and the handle is closed. That fits
  // both a lack of memory and bad contents, so hint has to run the program with more memory to
  // tell them apart.
  watch.file_call({Kind::open, "A:\\ZAV16.BFT", 5, true, 0, 0, 0, 4000});
  watch.file_call({Kind::read, {}, 5, true, 0, 1000, 1000, 0});  // then it stopped reading
  watch.file_call({Kind::close, {}, 5, true, 0, 0, 0, 0});
  machine::MachineOptions machine;
  machine.drive_a = "/d";
  int runs = 0;
  const NeedsMemory program{&runs};
  for (const uint32_t kb : {16u, 99u}) {
    runs = 0;
    machine.dos_kb = kb;
    EXPECT_EQ(watch.hint(load_failure_status, machine, program, {}),
              "zav: drive A: is /d; the program's memory ran out while it loaded ZAV16.BFT: this "
              "set needs --dos-kb 100 or more");
    // Halving a span of up to 1024 KB takes about ten runs, while going up from 16 one KB at a
    // time would take 85 to reach 100.
    EXPECT_LE(runs, 11) << kb;
  }
  machine.dos_kb = machine::max_dos_kb;  // nothing more to try: the file is to blame
  runs = 0;
  EXPECT_EQ(watch.hint(load_failure_status, machine, program, {}),
            "zav: drive A: is /d; ZAV16.BFT could not be read as a pattern file (the program "
            "stopped after 1000 of its 4000 bytes)");
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace zav::host
