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

// Every command line either starts a run with its two flags, or writes the usage text and ends
// with status 255 before anything of the machine is touched (options before the bad one do not
// count).
TEST(RunOptions, EachCommandLineStartsARunOrGivesTheUsage) {
  enum Outcome { normal, benchmark, speed_up, both, usage };
  struct Case {
    Args args;
    Outcome outcome;
  };
  const Case cases[] = {
      {{}, normal},
      {{"B"}, normal},  // no leading "-" or "/": ignored
      {{"S", "xyz"}, normal},
      {{""}, normal},
      {{"/b"}, benchmark},
      {{"-B"}, benchmark},
      {{"/Bench"}, benchmark},
      {{"/Bx"}, benchmark},
      {{"/B", "/B", "B"}, benchmark},
      {{"/s"}, speed_up},
      {{"-S"}, speed_up},
      {{"/Speed"}, speed_up},
      {{"/B", "/S"}, both},
      {{"-s", "-b"}, both},
      {{"/X"}, usage},
      {{"/"}, usage},
      {{"-"}, usage},
      {{"/?"}, usage},
      {{"/B", "/X"}, usage},
      {{"-S", "-"}, usage},
      {{"/S", "/1"}, usage},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::size_t k = 1; k < c.args.argv.size(); ++k) line += std::string(" ") + c.args.argv[k];
    SCOPED_TRACE("ZAV" + line);
    RunOptions options;
    const bool starts = parse_run_options(c.args.argc(), c.args.argv.data(), options);
    EXPECT_EQ(starts, c.outcome != usage);
    EXPECT_EQ(options.benchmark, c.outcome == benchmark || c.outcome == both);
    EXPECT_EQ(options.speed_up, c.outcome == speed_up || c.outcome == both);

    // The whole program on a machine without pattern files: a run that starts ends with the
    // load failure, the usage leaves the machine as it was.
    machine::Machine machine;
    std::string output;
    machine.hooks().output = [&output](std::string_view text) { output += text; };
    const uint8_t flags = machine.read8(0, 0x500);
    machine.set_trace(true);
    const int status = program_main(machine, c.args.argc(), c.args.argv.data());
    if (c.outcome != usage) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(output, "\nerror : can't load data\n\n");
      continue;
    }
    EXPECT_EQ(status, 255);
    EXPECT_EQ(output, usage_text);
    // Nothing reached the machine but the runtime's first question, where its prefix is
    // (function 62h, which changes nothing), and the writes to standard output.
    const std::vector<machine::TraceEvent>& trace = machine.trace();
    ASSERT_FALSE(trace.empty());
    for (std::size_t i = 0; i < trace.size(); ++i) {
      const machine::TraceEvent& e = trace[i];
      EXPECT_EQ(e.kind, machine::TraceEvent::Kind::interrupt);
      EXPECT_EQ(e.number, 0x21);
      EXPECT_EQ(e.value >> 8, i == 0 ? 0x62 : 0x40) << i;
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
