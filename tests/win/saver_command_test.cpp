// The screen saver's command line: which first arguments are verbs, their windows, and what
// goes on to zav's own command line; the settings as command-line options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/saver_command.h"
#include "win/saver_settings.h"

namespace zav::win {
namespace {

using Args = std::vector<std::string>;

// Each case is parsed on its own, and the verb, the window and the two strings that must stay
// empty are all checked, so a verb that leaks its arguments into zav's command line fails here.
TEST(SaverCommand, VerbsInEitherCaseWithTheirWindows) {
  struct Case {
    Args args;
    SaverVerb verb;
    uint64_t window;
  };
  // No arguments at all mean the settings, as "/c" does. A window may follow as its own argument
  // or after a colon, in decimal or hex: "0x1F" gives 31. The 42 after "/a" is dropped and the
  // window stays 0.
  const std::vector<Case> cases = {
      {{}, SaverVerb::settings, 0},
      {{"/s"}, SaverVerb::saver, 0},
      {{"/S"}, SaverVerb::saver, 0},
      {{"/p", "1234"}, SaverVerb::preview, 1234},
      {{"/P:1234"}, SaverVerb::preview, 1234},
      {{"/p", "0x1F"}, SaverVerb::preview, 0x1F},
      {{"/c"}, SaverVerb::settings, 0},
      {{"/C:5678"}, SaverVerb::settings, 5678},
      {{"/c", "5678"}, SaverVerb::settings, 5678},
      {{"/a", "42"}, SaverVerb::password, 0},
  };
  for (const Case& c : cases) {
    const SaverCommand command = parse_saver_command(c.args);
    // front() on an empty vector is undefined, and the first case has no arguments.
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(command.verb, c.verb) << shown;
    EXPECT_EQ(command.window, c.window) << shown;
    EXPECT_TRUE(command.error.empty()) << shown;
    EXPECT_TRUE(command.args.empty()) << shown;
  }
}

// A verb counts only as the first argument and only as a whole: "/S" after "/B" is zav's own
// option, and "/Sx" is no verb.
TEST(SaverCommand, AnythingElseIsZavsOwnCommandLine) {
  for (const Args& args : std::vector<Args>{{"/B"},
                                            {"/B", "/S"},
                                            {"--headless", "/S"},
                                            {"--fast", "/s"},
                                            {"/Sx"},
                                            {"-s"},
                                            {"--help"}}) {
    const SaverCommand command = parse_saver_command(args);
    EXPECT_EQ(command.verb, SaverVerb::run) << args.front();
    // The whole list goes on, its first argument included.
    EXPECT_EQ(command.args, args) << args.front();
  }
}

// A missing, zero, unreadable or negative window leaves the verb at preview but sets the error.
TEST(SaverCommand, APreviewNeedsItsWindow) {
  for (const Args& args : std::vector<Args>{{"/p"}, {"/p", "0"}, {"/p:x1"}, {"/p", "-5"}}) {
    const SaverCommand command = parse_saver_command(args);
    EXPECT_EQ(command.verb, SaverVerb::preview);
    EXPECT_FALSE(command.error.empty()) << args.back();
  }
  // The dialog then has no owner, and says why.
  const SaverCommand junk = parse_saver_command({"/c:junk"});
  // A bad owner for "/c:" gives window 0 and a note to show.
  EXPECT_EQ(junk.window, 0u);
  EXPECT_EQ(junk.note, "zav: /c: \"junk\" is no window handle: the settings without an owner");
  EXPECT_TRUE(parse_saver_command({"/c:12345"}).note.empty());  // a number: looked at later
  EXPECT_TRUE(parse_saver_command({"/c"}).note.empty());
}

// Default settings add no arguments. The full set is compared as one list, so the order counts
// too.
TEST(SaverSettings, AsHostAndProgramOptions) {
  EXPECT_EQ(settings_arguments({}), Args{});
  SaverSettings all;
  all.benchmark = all.speed_up = all.crt_aspect = all.show_fps = true;
  all.scaling = "integer";
  EXPECT_EQ(settings_arguments(all),
            (Args{"--scaling", "integer", "--aspect", "4:3", "--fps", "/B", "/S"}));
}

}  // namespace
}  // namespace zav::win
