// The bfnt program as a user meets it: exit status, messages, and files written or not.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "bfnt_format.h"
#include "tool_test_support.h"

namespace bfnt::test {
namespace {

struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

Outcome bfnt(const std::string& arguments) {
  const std::string command = std::string(BFNT_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot run " + command};
  std::string output;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

const char* const good_source = "size 8 1\ntransparent 0\npattern 0\n  01234567\n";

TEST(CommandLine, BuildInfoTextAndExportRoundTrip) {
  TempDir dir;
  write_text(dir.file("a.txt"), good_source);
  ASSERT_EQ(bfnt("build " + dir.file("a.txt") + " -o " + dir.file("a.bft")).status, 0);
  const Outcome info = bfnt("info " + dir.file("a.bft"));
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("patterns: 1 of 8 x 1 pixels"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("transparent colour: 0"), std::string::npos) << info.output;

  ASSERT_EQ(bfnt("text " + dir.file("a.bft") + " -o " + dir.file("b.txt")).status, 0);
  ASSERT_EQ(bfnt("build " + dir.file("b.txt") + " -o " + dir.file("b.bft")).status, 0);
  ASSERT_EQ(bfnt("export " + dir.file("a.bft") + " -o " + dir.file("c.png")).status, 0);
  ASSERT_EQ(bfnt("build " + dir.file("c.png") + " -o " + dir.file("c.bft")).status, 0);
  ASSERT_EQ(bfnt("sheet " + dir.file("a.bft") + " -o " + dir.file("sheet.png")).status, 0);
  const auto original = read_whole_file(dir.file("a.bft"));
  EXPECT_EQ(read_whole_file(dir.file("b.bft")), original);
  // The PNG sheet carries the default palette, so only the patterns are compared.
  EXPECT_EQ(load_pattern_file(dir.file("c.bft")).patterns, load_pattern_file(dir.file("a.bft")).patterns);
  EXPECT_EQ(dir.count(), 7u);  // no temporary files left behind
}

TEST(CommandLine, BadInputWritesNothingAndSaysWhy) {
  TempDir dir;
  write_text(dir.file("bad.txt"), "size 8 1\npattern 0\n  0123456\n");
  write_text(dir.file("old.bft"), "keep me");
  write_text(dir.file("junk.bft"), "BFNT?");
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"build " + dir.file("bad.txt") + " -o " + dir.file("new.bft"),
       dir.file("bad.txt") + ":3: row 1 of pattern 0 has 7 characters, not 8"},
      {"build " + dir.file("bad.txt") + " -o " + dir.file("old.bft"), ":3: row 1 of pattern 0"},
      {"build " + dir.file("none.txt") + " -o " + dir.file("new.bft"), "none.txt: cannot open"},
      {"info " + dir.file("junk.bft"), "junk.bft: offset 5: file ends inside the 32-byte header"},
      {"sheet " + dir.file("junk.bft") + " -o " + dir.file("new.png"), "junk.bft: offset 5"},
      {"build " + dir.file("bad.txt"), "missing -o OUTPUT"},
      {"build " + dir.file("bad.txt") + " -o " + dir.file("new.bft") + " --size 8x8",
       "--size is for PNG sheets"},
      {"frobnicate", "unknown command \"frobnicate\""},
      {"check " + dir.path().string(), "zav16.bft: cannot open"},
  };
  for (const Case& c : cases) {
    const Outcome run = bfnt(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.output.find(c.message), std::string::npos)
        << c.arguments << "\nexpected \"" << c.message << "\"\ngot \"" << run.output << "\"";
  }
  EXPECT_EQ(read_text(dir.file("old.bft")), "keep me");
  EXPECT_EQ(dir.count(), 3u);
}

}  // namespace
}  // namespace bfnt::test
