// What Windows asks of a screen saver, from its command line: "/s" run full screen, "/p HWND"
// (or "/p:HWND") draw in the settings' preview, "/c" or "/c:HWND" show the settings dialog
// (owned by that window), "/a" change the password (a thing of old Windows: nothing to do),
// no argument at all the settings too. Letters in either case. Anything else is zav's own
// command line, as on Linux: host options and the program's "/B" "/S" (so "/S" after a host
// option is the program's Speed UP, and only a first argument can be a verb).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/translation.h"

namespace zav::win {

enum class SaverVerb : uint8_t { run, saver, preview, settings, password };

struct SaverCommand {
  SaverVerb verb = SaverVerb::run;
  uint64_t window = 0;             // /p: the preview's window; /c: the owner, 0 for none
  std::vector<std::string> args;   // run: the command line as it is
  std::string error;               // a verb that cannot be used ("/p" without its window)
  std::string note;                // for standard error: how a verb was taken otherwise
};

// Its note and error in the language of translate (empty: English).
SaverCommand parse_saver_command(const std::vector<std::string>& args,
                                 const host::Translation& translate = {});

// A window handle as Windows writes it on the command line: decimal, or 0x-prefixed
// hexadecimal; none for 0 or junk.
std::optional<uint64_t> parse_window_handle(const std::string& text);

}  // namespace zav::win
