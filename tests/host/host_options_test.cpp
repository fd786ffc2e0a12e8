/*
 * Runs argument lists through parse_host_options and checks the three things that come back in a
 * ParseResult: the options it filled in, a one-line error, or notes about options that have no
 * effect. The first tests are tables of rows, parsed one by one with no state carried between
 * them. The later tests take host_option_table() as the reference and hold the parser, the help
 * text, the manual page and the README to it, so that an option added in one place shows up where
 * another lacks it. The manual page is read from the build tree and the README and zav.xml from
 * the source tree, so the page has to be built before the tests run. The last test covers
 * usage_note, which looks at the parsed options together with an exit status.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"

namespace zav::host {
namespace {

using Args = std::vector<std::string>;

// A predicate stands in for a whole expected HostOptions, so a row states just the fields it is
// about and need not change when a new field is added.
struct GoodCase {
  // The arguments start at the first option; the name of the executable is not among them.
  Args args;
  std::function<bool(const HostOptions&)> holds;
  // Printed when the row fails, since a lambda cannot say what it checked.
  const char* what;
};

TEST(HostOptions, GoodOptionsSetTheirFields) {
  // Memory sizes are given in KB but EMS is stored in pages of 16 KB: 1024 / 16 = 64 pages, and
  // the largest size, 32768 / 16 = 2048.
  const GoodCase cases[] = {
      {{}, [](const HostOptions& o) {
         // The expected memory sizes come from a default MachineOptions rather than from numbers,
         // so this row still holds when the machine's defaults change.
         const machine::MachineOptions machine;
         return !o.headless && !o.frames && !o.seconds && o.screenshot.empty() && !o.time &&
                !o.fast && o.scale == 2 && o.aspect == Aspect::square && !o.window_id && !o.root &&
                o.ems_pages == machine.ems_pages && o.dos_kb == machine.dos_kb &&
                o.program_args.empty();
       }, "defaults: the machine's own"},
      {{"--headless"}, [](const HostOptions& o) { return o.headless; }, "headless"},
      {{"--frames", "300"}, [](const HostOptions& o) { return o.frames == 300u; }, "frames"},
      {{"--frames=1"}, [](const HostOptions& o) { return o.frames == 1u; }, "frames="},
      {{"--seconds", "2.5"}, [](const HostOptions& o) { return o.seconds == 2.5; }, "seconds"},
      {{"--seconds", "30"}, [](const HostOptions& o) { return o.seconds == 30.0; }, "seconds int"},
      {{"--screenshot", "a.png"}, [](const HostOptions& o) { return o.screenshot == "a.png"; },
       "screenshot"},
      {{"--time", "2024-02-29 23:59:58"},
       [](const HostOptions& o) {
         // 2024 is a leap year, so 29 February is taken; the same day in 2023 is among the refused
         // dates of the next test.
         return o.time == machine::CalendarTime{2024, 2, 29, 23, 59, 58};
       }, "time, leap day"},
      {{"--time", "1993-04-01T21:30:00"},
       [](const HostOptions& o) {
         // A capital T may stand in place of the space and gives the same fields; a small t or an
         // underscore is refused.
         return o.time == machine::CalendarTime{1993, 4, 1, 21, 30, 0};
       }, "time as a web form writes it"},
      {{"--time", "1993-04-01 21:30"},
       [](const HostOptions& o) {
         // Seconds left out are read as 0, so 21:30 becomes 21, 30, 0. The minutes still need both
         // digits: 12:0 is an error.
         return o.time == machine::CalendarTime{1993, 4, 1, 21, 30, 0};
       }, "time without its seconds, as the page takes it"},
      {{"--time=1980-01-01 00:00:00", "--time", "2099-12-31T23:59:59"},
       [](const HostOptions& o) {
         // Giving --time twice is no conflict: the later value replaces the earlier. The 1980
         // value therefore shows only through r.ok(), while 2099 is what remains in the field. One
         // second before the first or after the second is refused in the next test.
         return o.time == machine::CalendarTime{2099, 12, 31, 23, 59, 59};
       }, "the years' ends; the last --time counts"},
      {{"--fast"}, [](const HostOptions& o) { return o.fast; }, "fast"},
      {{"--data", "/"}, [](const HostOptions& o) { return o.data == "/"; }, "data"},
      {{"--scale", "3"}, [](const HostOptions& o) { return o.scale == 3; }, "scale"},
      {{"--fullscreen"}, [](const HostOptions& o) { return o.fullscreen; }, "fullscreen"},
      {{"--aspect", "4:3"}, [](const HostOptions& o) { return o.aspect == Aspect::crt; }, "4:3"},
      {{"--aspect=1:1"}, [](const HostOptions& o) { return o.aspect == Aspect::square; }, "1:1"},
      {{"--window-id", "0x400008"}, [](const HostOptions& o) { return o.window_id == 0x400008u; },
       "hex id"},
      {{"--window-id", "0X1a"}, [](const HostOptions& o) { return o.window_id == 0x1Au; },
       "hex id, capital X"},
      {{"--window-id", "4194312"}, [](const HostOptions& o) { return o.window_id == 4194312u; },
       "decimal id"},
      {{"--root"}, [](const HostOptions& o) { return o.root; }, "root"},
      {{"--no-ems"}, [](const HostOptions& o) { return o.ems_pages == 0; }, "no ems"},
      {{"--ems-kb", "1024"}, [](const HostOptions& o) { return o.ems_pages == 64; }, "ems kb"},
      {{"--ems-kb", "32768"}, [](const HostOptions& o) { return o.ems_pages == 2048; }, "ems max"},
      {{"--dos-kb", "256"}, [](const HostOptions& o) { return o.dos_kb == 256u; }, "dos kb"},
      {{"--dos-kb", "16"}, [](const HostOptions& o) { return o.dos_kb == 16u; }, "dos kb least"},
      {{"--dos-kb", "576"}, [](const HostOptions& o) { return o.dos_kb == 576u; }, "dos kb most"},
      {{"--ems-kb", "0"}, [](const HostOptions& o) { return o.ems_pages == 0; }, "ems kb 0"},
      {{"--stats"}, [](const HostOptions& o) { return o.stats; }, "stats"},
      {{"--renderer", "gpu"}, [](const HostOptions& o) { return o.renderer == Renderer::gpu; }, "gpu"},
      {{}, [](const HostOptions& o) { return o.scaling == Scaling::sharp; }, "sharp by default"},
      {{"--scaling", "integer"}, [](const HostOptions& o) { return o.scaling == Scaling::integer; },
       "integer"},
      {{"--scaling=nearest"}, [](const HostOptions& o) { return o.scaling == Scaling::nearest; },
       "nearest"},
      {{"--renderer=surface"}, [](const HostOptions& o) { return o.renderer == Renderer::surface; },
       "surface"},
      {{"--help"}, [](const HostOptions& o) { return o.help; }, "help"},
      {{"--version"}, [](const HostOptions& o) { return o.version; }, "version"},
      {{"/B", "--fast", "-s", "B"},
       [](const HostOptions& o) { return o.fast && o.program_args == Args{"/B", "-s", "B"}; },
       "program options pass through in order, host options anywhere"},
      {{"--", "--fast", "/X"},
       [](const HostOptions& o) { return !o.fast && o.program_args == Args{"--fast", "/X"}; },
       "after --, everything is the program's"},
      {{"-", "/"}, [](const HostOptions& o) { return o.program_args == Args{"-", "/"}; },
       "a lone hyphen or slash is the program's to refuse"},
      {{"--end-on-input"}, [](const HostOptions& o) { return o.end_on_input; }, "end-on-input"},
      // The daemons' dialect.
      {{"--fps"}, [](const HostOptions& o) { return o.fps; }, "fps"},
      {{"-fps"}, [](const HostOptions& o) { return o.fps && o.program_args.empty(); }, "-fps"},
      {{"-root"}, [](const HostOptions& o) { return o.root && o.program_args.empty(); }, "-root"},
      {{"-window-id", "0x400008"},
       [](const HostOptions& o) { return o.window_id == 0x400008u && o.program_args.empty(); },
       "-window-id takes its value"},
      {{"-window", "--window"},
       [](const HostOptions& o) { return !o.root && !o.window_id && o.program_args.empty(); },
       "-window and --window: a window of its own"},
      {{"--root", "--window-id", "0x400008"},
       [](const HostOptions& o) { return o.root && o.window_id == 0x400008u; },
       "--root with --window-id, as a settings dialog's preview runs the daemon's command"},
      {{"-root", "-delay", "20000", "-geometry"},
       [](const HostOptions& o) {
         // The host cannot tell whether an option it does not know takes a value, so 20000 is
         // passed on as an argument of its own, in its old place after -delay.
         return o.root && o.program_args == Args{"-delay", "20000", "-geometry"};
       }, "single-dash options the host does not know go to the program"},
      {{"--", "-root", "-fps"},
       [](const HostOptions& o) { return !o.root && !o.fps && o.program_args == Args{"-root", "-fps"}; },
       "after --, the single-dash forms are the program's too"},
      {{"-Root", "-window-id=5"},
       [](const HostOptions& o) {
         // Single-dash forms match by exact spelling, without the = form, and anything else goes
         // to the program without an error. With two hyphens the same slips are errors, as --Fast
         // and --bogus show below.
         return !o.root && !o.window_id && o.program_args == Args{"-Root", "-window-id=5"};
       }, "only the exact single-dash forms"},
  };
  for (const GoodCase& c : cases) {
    const ParseResult r = parse_host_options(c.args);
    // An EXPECT rather than an ASSERT, so one failing row does not hide the rows after it; the
    // predicate below then also runs on the options of a failed parse.
    EXPECT_TRUE(r.ok()) << c.what << ": " << r.error;
    EXPECT_TRUE(c.holds(r.options)) << c.what;
  }
}

TEST(HostOptions, BadOptionsGiveOneLineNamingTheOption) {
  // The second member is text the error must contain. Mostly that is the option's name, but some
  // rows ask for the reason too, such as "(no such date)", to tell an impossible day from a
  // malformed time. Numeric rows sit just past a limit: 0x100000000 needs 33 bits, 1000 KB is not
  // a whole number of 16 KB pages, and 577 is one above the largest --dos-kb. The very long
  // --frames value exceeds 64 bits and must be refused, not wrapped.
  const std::pair<Args, const char*> cases[] = {
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "-5"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--frames"}, "--frames"},
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--seconds", "1e3"}, "--seconds"},
      {{"--seconds", "1.2.3"}, "--seconds"},
      {{"--seconds", ""}, "--seconds"},
      {{"--screenshot="}, "--screenshot"},
      {{"--time", "2024-02-30 00:00:00"}, "--time (no such date)"},
      {{"--time", "2023-02-29T00:00"}, "--time (no such date)"},
      {{"--time", "1979-12-31 23:59:59"}, "--time"},
      {{"--time", "2100-01-01 00:00:00"}, "--time"},
      {{"--time", "2024-01-01 24:00:00"}, "--time"},
      {{"--time", "2024-01-01 12:60:00"}, "--time"},
      {{"--time", "2024-1-01 12:00:00"}, "--time"},
      {{"--time", "2024-01-01t12:00:00"}, "--time"},
      {{"--time", "2024-01-01_12:00:00"}, "--time"},
      {{"--time", "2024-01-01 12:00:00 "}, "--time"},
      {{"--time", "2024-01-01 12:0"}, "--time"},
      {{"--screenshot", "a.jpg"}, "screenshots are PNG"},
      {{"--screenshot", "shot.GIF"}, "screenshots are PNG"},
      {{"--data", "/no/such/directory/here"}, "--data"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", "two"}, "--scale"},
      {{"--aspect", "16:9"}, "--aspect"},
      {{"--renderer", "opengl"}, "--renderer"},
      {{"--scaling", "bilinear"}, "--scaling"},
      {{"--window-id", "0"}, "--window-id"},
      {{"--window-id", "0x"}, "--window-id"},
      {{"--window-id", "0xZZ"}, "--window-id"},
      {{"--window-id", "0x100000000"}, "--window-id"},
      {{"-window-id", "junk"}, "-window-id"},
      {{"-window-id"}, "-window-id"},
      {{"--fps=1"}, "--fps"},
      {{"--ems-kb", "1000"}, "--ems-kb"},
      {{"--ems-kb", "65536"}, "--ems-kb"},
      {{"--dos-kb", "8"}, "--dos-kb"},
      {{"--dos-kb", "577"}, "--dos-kb"},
      {{"--headless=yes"}, "--headless"},
      {{"--bogus"}, "--bogus"},
      {{"--Fast"}, "--Fast"},
  };
  for (const auto& [args, name] : cases) {
    const ParseResult r = parse_host_options(args);
    // An accepted row leaves no error to examine, so the test stops here. Some rows hold a lone
    // option, hence the size check before args[1]; front() needs every row to have at least one
    // argument.
    ASSERT_FALSE(r.ok()) << args.front() << (args.size() > 1 ? " " + args[1] : "");
    EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
    // This rules out a newline at the end as well, so the code that prints the error has to add
    // its own.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    // rfind with position 0 can match at the very start only, which makes it a test for a prefix.
    EXPECT_EQ(r.error.rfind("zav: ", 0), 0u) << r.error;
  }
}

TEST(HostOptions, ConflictingOptionsAreRefusedNamingBothAsWritten) {
  // The names come in the order of the command line and in the spelling used there: swapping
  // --no-ems and --ems-kb swaps them in the message, and -root is not rewritten as --root. Values
  // are left out, so --ems-kb=64 is named --ems-kb, and unrelated arguments between the two do not
  // matter.
  const std::pair<Args, const char*> cases[] = {
      {{"--no-ems", "--ems-kb", "64"}, "--no-ems and --ems-kb"},
      {{"--ems-kb=64", "--no-ems"}, "--ems-kb and --no-ems"},
      {{"--root", "--fullscreen"}, "--root and --fullscreen"},
      {{"--window", "--root"}, "--window and --root"},
      {{"-root", "/B", "-window"}, "-root and -window"},
      {{"--window-id", "5", "--window"}, "--window-id and --window"},
      {{"--fullscreen", "-window-id", "5"}, "--fullscreen and -window-id"},
      {{"--headless", "--root"}, "--headless and --root"},
      {{"--headless", "--window-id", "5"}, "--headless and --window-id"},
      {{"--fullscreen", "--fast", "--headless"}, "--fullscreen and --headless"},
      {{"--headless", "-window"}, "--headless and -window"},
  };
  for (const auto& [args, pair] : cases) {
    const ParseResult r = parse_host_options(args);
    // The whole message is compared, so a change of its wording has to be made here too.
    EXPECT_EQ(r.error, "zav: " + std::string(pair) + " cannot be used together") << pair;
  }
}

TEST(HostOptions, OptionsThatDoNothingBesideAnotherSaySo) {
  struct Case {
    Args args;
    // The complete list of notes in their order; an empty list means the combination must pass in
    // silence.
    std::vector<std::string> notes;
  };
  // The common tail of the notes about --headless. With "zav: --fps" before it, it reads "zav:
  // --fps does nothing with --headless: there is no window".
  const std::string no_window = " does nothing with --headless: there is no window";
  // Where a conflict refuses the command line, these combinations still run and are merely
  // remarked on. The option is named as typed but without its value, and --headless may come
  // before or after the options it makes idle. The last three rows guard against notes on options
  // that do have an effect together.
  const Case cases[] = {
      {{"--headless", "--scale", "3", "--fps"}, {"zav: --scale" + no_window, "zav: --fps" + no_window}},
      {{"--end-on-input", "--headless"}, {"zav: --end-on-input" + no_window}},
      {{"--renderer", "gpu", "-fps", "--aspect", "4:3", "--headless"},
       {"zav: --renderer" + no_window, "zav: -fps" + no_window, "zav: --aspect" + no_window}},
      {{"--fullscreen", "--scale", "3"},
       {"zav: --scale does nothing with --fullscreen: the window is the screen's size"}},
      {{"--scale=3", "-root"}, {"zav: --scale does nothing with -root: the window is the one given"}},
      {{"--scale", "3", "--window-id", "5"},
       {"zav: --scale does nothing with --window-id: the window is the one given"}},
      {{"--headless", "--fast", "--frames", "5", "--screenshot", "a.png", "--stats"}, {}},
      {{"--scale", "3", "--aspect", "4:3", "--fps", "--renderer", "surface"}, {}},
      {{"--fullscreen", "--aspect", "4:3", "--fps"}, {}},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse_host_options(c.args);
    EXPECT_TRUE(r.ok()) << c.args.front() << ": " << r.error;
    // Comparing whole vectors makes a missing, an extra or a reordered note fail.
    EXPECT_EQ(r.notes, c.notes) << c.args.front();
  }
}

// Runs of spaces as one, so that text wrapped into lines compares with the text it came from.
std::string one_space(std::string_view text) {
  // "a\n   b" becomes "a b". A run at the start or the end shrinks to one space and is not
  // removed, which the search for " --name" in the help relies on.
  std::string out;
  for (char c : text) {
    // The newline has to become a space before the next test, or a line break followed by an
    // indent would leave two separators.
    if (c == '\n') c = ' ';
    // The check for empty comes first because back() on an empty string is undefined.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

TEST(HostOptions, EveryRowOfTheTableIsReadAndListedInTheHelp) {
  const std::string help = one_space(help_text());
  // Long names and daemon forms share this one set, so a clash between the two kinds is found as
  // well. It holds views, not copies: the table's text must outlive it.
  std::set<std::string_view> names;
  for (const HostOption& option : host_option_table()) {
    const std::string name(option.name);
    // insert() returns false in second when the name is already there.
    EXPECT_TRUE(names.insert(option.name).second) << name << " twice";
    EXPECT_EQ(name.rfind("--", 0), 0u) << name;
    if (!option.daemon_form.empty()) {
      EXPECT_TRUE(names.insert(option.daemon_form).second) << option.daemon_form << " twice";
      EXPECT_EQ(option.daemon_form.rfind("--", 0), std::string::npos) << option.daemon_form;
      // The daemon form is the long name less its first hyphen, as -root is for --root, so a row
      // cannot pair two unrelated spellings.
      EXPECT_EQ(option.daemon_form, option.name.substr(1)) << "the daemons' form of " << name;
    }
    // "--window-id ID, -window-id ID", then the help.
    std::string listed = " " + name;
    // An option without a value is listed by name alone; one with a value repeats the placeholder
    // after both spellings.
    if (!option.value.empty()) listed.append(" ").append(option.value);
    if (!option.daemon_form.empty()) {
      listed.append(", ").append(option.daemon_form);
      if (!option.value.empty()) listed.append(" ").append(option.value);
    }
    // The space before the name and the one added here keep an entry from matching inside a longer
    // one.
    EXPECT_NE(help.find(listed + " "), std::string::npos) << name;
    // The row's own help goes through one_space too, since either text may be broken into lines at
    // other places.
    EXPECT_NE(help.find(one_space(option_help(option))), std::string::npos) << name;

    // What the option takes is what the command line asks of it.
    const ParseResult bare = parse_host_options({name});
    // Checked only for options without a value: 1 is no valid argument for some of the others,
    // --aspect for one, so nothing general can be expected of it there.
    const ParseResult with_value = parse_host_options({name + "=1"});
    if (option.value.empty()) {
      EXPECT_TRUE(bare.ok()) << name << ": " << bare.error;
      EXPECT_EQ(with_value.error, "zav: " + name + " takes no value");
    } else {
      EXPECT_EQ(bare.error, "zav: " + name + " needs a value (see zav --help)");
    }
  }
  // The help also covers the program's own options. The search is in the collapsed text, so the
  // width of the columns does not matter.
  for (const char* program_option : {"/B BenchMark mode", "/S Speed UP"}) {
    EXPECT_NE(help.find(program_option), std::string::npos) << program_option;
  }
  std::size_t start = 0;
  // Measures the help as it is printed, not the collapsed copy, whose newlines are gone. end -
  // start leaves out the newline, so 79 characters fit a terminal of 80 columns. Moving start to
  // end + 1 steps over the newline; without it the same one would be found again.
  for (std::size_t end; (end = help_text().find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help_text().substr(start, end - start);
  }
  EXPECT_EQ(version_text().rfind("zav ", 0), 0u);
}

TEST(HostOptions, TheManualPageListsTheTableAndNoOtherOption) {
  // The page is a product of the build, so it is looked for under the build root and not among the
  // sources.
  const std::string path = std::string(ZAV_BUILD_ROOT) + "/man/zav.6";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no manual page at " << path;
  // The empty braces make the end-of-stream iterator, so the whole file is read, white space
  // included.
  const std::string page{std::istreambuf_iterator<char>(in), {}};
  // The section generated now must appear in the page character for character, which a page built
  // before the last change to the table fails.
  EXPECT_NE(page.find(man_options_section()), std::string::npos)
      << "zav(6) is not made from the table as it is now: build the zav_man_page target";
  // The same years that the parser takes for --time, as the tests above pin them.
  EXPECT_NE(page.find("1980 to 2099"), std::string::npos);
  // Every host option that the page names anywhere, in its examples too, is one of the table.
  std::set<std::string> table;
  for (const HostOption& option : host_option_table()) table.emplace(option.name);
  // The page writes a hyphen as a backslash and a hyphen, so --window-id appears as
  // \-\-window\-id. Two of them are required at the start, which leaves the single-dash forms out;
  // the set above accordingly holds long names alone.
  const std::regex roff_option(R"(\\-\\-[a-z0-9]+(\\-[a-z0-9]+)*)");
  int named = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), roff_option);
       it != std::sregex_iterator(); ++it, ++named) {
    // Drops the backslashes again, to compare with the table's spelling.
    const std::string name = std::regex_replace(it->str(), std::regex(R"(\\-)"), "-");
    EXPECT_TRUE(table.count(name)) << "zav(6) names " << name << ", which zav does not take";
  }
  // More mentions than rows are asked for, so at least one option must be named a second time. It
  // also catches a pattern that has stopped matching, with which the loop above would pass without
  // checking anything.
  EXPECT_GT(named, static_cast<int>(table.size()));
}

// The README's table of host options lists every option of the table, and no other.
TEST(HostOptions, TheReadmesTableListsEveryOptionAndNoOther) {
  const std::string path = std::string(ZAV_SOURCE_ROOT) + "/README.md";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::set<std::string> listed;
  bool in_table = false;
  // The group leaves out the backtick and ends at the first character that cannot be part of a
  // name, so a value after a space is not taken in.
  const std::regex option(R"(`(--?[a-z0-9-]+))");
  for (std::string line; std::getline(in, line);) {
    // The table is recognised by the start of its heading row, so renaming that column in the
    // README means changing this text too.
    if (line.starts_with("| host option |")) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    // The first line that does not start with a bar ends the table, which keeps options named
    // later in the README out of the set.
    if (!line.starts_with("|")) break;
    // The search starts at 1 to pass the bar that opens the row. Options mentioned in the
    // description column are thereby not counted as listed.
    const std::string first_column = line.substr(0, line.find('|', 1));
    for (auto it = std::sregex_iterator(first_column.begin(), first_column.end(), option);
         it != std::sregex_iterator(); ++it) {
      listed.insert((*it)[1].str());
    }
  }
  // With the heading not found the set stays empty; stopping here gives that one cause instead of
  // a failure for each option.
  ASSERT_FALSE(listed.empty()) << "no table of host options in " << path;
  std::set<std::string> table;
  for (const HostOption& row : host_option_table()) {
    table.emplace(row.name);
    // Daemon forms may be listed but need not be: the first loop below asks for long names alone,
    // while the second accepts both.
    if (!row.daemon_form.empty()) table.emplace(row.daemon_form);
  }
  for (const HostOption& row : host_option_table()) {
    EXPECT_TRUE(listed.count(std::string(row.name))) << "the README does not list " << row.name;
  }
  for (const std::string& name : listed) {
    EXPECT_TRUE(table.count(name)) << "the README lists " << name << ", which zav does not take";
  }
}

// XScreenSaver's settings dialog builds the command line from zav.xml: its command and every
// setting's arguments. All of them together must be taken as they are, without a word.
TEST(HostOptions, TheSettingsDialogsOptionsAreTakenInAnyCombination) {
  const std::string path = std::string(ZAV_SOURCE_ROOT) + "/src/linux/data/zav.xml";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const std::string xml{std::istreambuf_iterator<char>(in), {}};
  // The delimiter re is needed because the pattern itself contains a parenthesis followed by a
  // quote, which would end a plain raw string. Group 2 is the text between the quotes, for arg and
  // arg-set alike.
  const std::regex argument(R"re(arg(-set)?="([^"]*)")re");
  Args args;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), argument);
       it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[2].str());
    // One attribute can hold an option and its value, so it is split at white space into separate
    // arguments, as a command line would be.
    for (std::string word; words >> word;) args.push_back(word);
  }
  // Too few words mean the pattern no longer fits the file, and the checks below would then prove
  // little.
  ASSERT_GT(args.size(), 3u) << "no arguments found in " << path;
  // Everything goes into a single call, so that a conflict between two settings shows as an error
  // and an idle option as a note.
  const ParseResult r = parse_host_options(args);
  EXPECT_TRUE(r.ok()) << r.error;
  // The streamed part is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(r.notes.empty()) << r.notes.front();
  EXPECT_TRUE(r.options.root);
  for (const std::string& arg : r.options.program_args) {
    // An unknown single-dash option is no error to the parser but lands in program_args, so a
    // misspelt host option in the file would show up here and nowhere else.
    EXPECT_TRUE(arg == "-B" || arg == "-S") << arg << ": not a host option, nor the program's";
  }
}

TEST(HostOptions, AskingTheProgramForHelpPointsAtTheHostsOptions) {
  // The request is recognised in either case and behind other program options; -h and /? are not
  // host options and reach program_args like the rest.
  const std::pair<Args, int> noted[] = {
      {{"-h"}, usage_status}, {{"-help"}, usage_status}, {{"-HELP"}, usage_status},
      {{"/?"}, usage_status}, {{"/B", "-h"}, usage_status},
  };
  for (const auto& [args, status] : noted) {
    const ParseResult r = parse_host_options(args);
    EXPECT_EQ(usage_note(r.options, status),
              "zav: that was the program's own usage; the host's options are under zav --help")
        << args.back();
  }
  // A note needs both a request for help and the usage status. The first two rows lack the
  // request, since -hx is not -h; the last two have it but end with another status.
  const std::pair<Args, int> quiet[] = {
      {{"/X"}, usage_status}, {{"-hx"}, usage_status}, {{"-h"}, 0}, {{"-h"}, load_failure_status},
  };
  for (const auto& [args, status] : quiet) {
    EXPECT_FALSE(usage_note(parse_host_options(args).options, status)) << args.back() << status;
  }
}

}  // namespace
}  // namespace zav::host
