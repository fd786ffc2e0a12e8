#include "app/run_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "machine/machine.h"

namespace zav {
namespace {

constexpr const char* usage_text =
    "Screen Saver Tesh Ver1.0\n\nZAV [option]\n/B BenchMark mode\n/S Speed UP\n";

struct Args {
  std::vector<const char*> argv;
  Args(std::initializer_list<const char*> rest) {
    argv.push_back("A:\\ZAV.EXE");
    argv.insert(argv.end(), rest.begin(), rest.end());
  }
  int argc() const { return static_cast<int>(argv.size()); }
};

TEST(RunOptions, TheOptionsThatStartARun) {
  struct Case {
    Args args;
    bool benchmark, speed_up;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"B"}, false, false},  // no leading "-" or "/": ignored
      {{"S", "xyz"}, false, false},
      {{""}, false, false},
      {{"/b"}, true, false},
      {{"-B"}, true, false},
      {{"/Bench"}, true, false},
      {{"/Bx"}, true, false},
      {{"/s"}, false, true},
      {{"-S"}, false, true},
      {{"/Speed"}, false, true},
      {{"/B", "/S"}, true, true},
      {{"-s", "-b"}, true, true},
      {{"/B", "/B", "B"}, true, false},
  };
  for (const Case& c : cases) {
    RunOptions options;
    ASSERT_TRUE(parse_run_options(c.args.argc(), c.args.argv.data(), options))
        << (c.args.argc() > 1 ? c.args.argv[1] : "(none)");
    EXPECT_EQ(options.benchmark, c.benchmark) << c.args.argc();
    EXPECT_EQ(options.speed_up, c.speed_up) << c.args.argc();
  }
}

TEST(RunOptions, AnyOtherOptionPrintsTheUsageAndTouchesNothing) {
  const Args cases[] = {{"/X"}, {"/"}, {"-"}, {"/?"}, {"/B", "/X"}, {"-S", "-"}, {"/S", "/1"}};
  for (const Args& args : cases) {
    SCOPED_TRACE(args.argv.back());
    RunOptions options;
    EXPECT_FALSE(parse_run_options(args.argc(), args.argv.data(), options));
    EXPECT_FALSE(options.benchmark);  // options met before it have no effect
    EXPECT_FALSE(options.speed_up);

    machine::Machine machine;
    std::string output;
    machine.hooks().output = [&output](std::string_view text) { output += text; };
    const uint8_t flags = machine.read8(0, 0x500);
    machine.set_trace(true);
    EXPECT_EQ(program_main(machine, args.argc(), args.argv.data()), 255);
    EXPECT_EQ(output, usage_text);
    // Nothing but the writes to standard output reached the machine.
    for (const machine::TraceEvent& e : machine.trace()) {
      EXPECT_EQ(e.kind, machine::TraceEvent::Kind::interrupt);
      EXPECT_EQ(e.number, 0x21);
      EXPECT_EQ(e.value >> 8, 0x40);
    }
    EXPECT_FALSE(machine.graphics_display_on());
    EXPECT_EQ(machine.read8(0, 0x500), flags);
  }
}

TEST(ProgramDirectory, CutsThePathBackToItsLastBackslash) {
  struct Case {
    const char* path;
    const char* directory;
    bool too_long;
  };
  const std::string seventy_nine = "A:\\" + std::string(75, 'D') + "\\";  // 79 characters
  const std::string eighty = "A:\\" + std::string(76, 'D') + "\\";
  const std::string long_name = "A:\\" + std::string(120, 'N');
  const std::string fits = seventy_nine + "ZAV.EXE";
  const std::string does_not_fit = eighty + "ZAV.EXE";
  const Case cases[] = {
      {"A:\\ZAV.EXE", "A:\\", false},
      {"A:\\TOOLS\\ZAV.EXE", "A:\\TOOLS\\", false},
      {"ZAV.EXE", "", false},
      {"", "", false},
      {nullptr, "", false},
      {"A:\\TOOLS\\", "A:\\TOOLS\\", false},
      {long_name.c_str(), "A:\\", false},
      {fits.c_str(), seventy_nine.c_str(), false},
      {does_not_fit.c_str(), "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
    const ProgramDirectory directory = program_directory(c.path);
    EXPECT_STREQ(directory.text.data(), c.directory);
    EXPECT_EQ(directory.too_long, c.too_long);
  }
}

TEST(PatternPath, JoinsTheDirectoryAndTheFileNameWhenTheyFit) {
  PatternPath path;
  ASSERT_TRUE(make_pattern_path(program_directory("A:\\ZAV.EXE"), "zav16.bft", path));
  EXPECT_STREQ(path.text.data(), "A:\\zav16.bft");
  ASSERT_TRUE(make_pattern_path(program_directory("ZAV.EXE"), "zav64.bft", path));
  EXPECT_STREQ(path.text.data(), "zav64.bft");

  // 70 characters of directory, nine of name and the terminating zero fill the 80 bytes.
  const std::string seventy = "A:\\" + std::string(66, 'D') + "\\";
  ASSERT_EQ(seventy.size(), 70u);
  ASSERT_TRUE(make_pattern_path(program_directory((seventy + "Z.EXE").c_str()), "zav16.bft", path));
  EXPECT_EQ(std::string(path.text.data()), seventy + "zav16.bft");

  const std::string seventy_one = "A:\\" + std::string(67, 'D') + "\\";
  EXPECT_FALSE(
      make_pattern_path(program_directory((seventy_one + "Z.EXE").c_str()), "zav16.bft", path));
}

}  // namespace
}  // namespace zav
