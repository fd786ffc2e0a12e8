/*
 * Turns the argument list into one verb with its window, error or note, and lets the first
 * argument alone decide whether there is a verb. parse_window_handle reads the number for both /p
 * and /c, but a bad one ends differently: /p sets an error, while /c sets a note and goes on with
 * window 0.
 */
#include "win/saver_command.h"

#include <charconv>

namespace zav::win {

std::optional<uint64_t> parse_window_handle(const std::string& text) {
  std::string_view digits = text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
  // from_chars stops at the first character that is no digit of the base, so ptr must have reached
  // the end: "12x" stops at the x and gives none. A bare "0x" keeps base 10 and fails the same
  // way.
  if (digits.empty() || ec != std::errc{} || ptr != end || value == 0) return std::nullopt;
  return value;
}

SaverCommand parse_saver_command(const std::vector<std::string>& args,
                                 const host::Translation& translate) {
  SaverCommand command;
  if (args.empty()) {
    command.verb = SaverVerb::settings;
    return command;
  }
  const std::string& first = args.front();
  const bool verb_form =
      first.size() >= 2 && first[0] == '/' && (first.size() == 2 || first[2] == ':');
  // Setting bit 0x20 lowers an ASCII capital: 'S' (0x53) becomes 's' (0x73). The 0 for any other
  // form matches no verb.
  const char letter = verb_form ? static_cast<char>(first[1] | 0x20) : 0;
  if (letter != 's' && letter != 'p' && letter != 'c' && letter != 'a') {
    command.args = args;
    return command;
  }
  // The window comes after a colon or as the next argument.
  std::optional<std::string> window_text;
  // "/p:123" has its number from index 3 on; "/p:" has nothing there and takes the next argument,
  // as "/p" does.
  if (first.size() > 3) {
    window_text = first.substr(3);
  } else if (args.size() > 1) {
    window_text = args[1];
  }
  switch (letter) {
    case 's': command.verb = SaverVerb::saver; break;
    case 'a': command.verb = SaverVerb::password; break;
    case 'c':
      command.verb = SaverVerb::settings;
      if (window_text) {
        command.window = parse_window_handle(*window_text).value_or(0);
        if (command.window == 0) {
          command.note = "zav: " + host::say(translate,
                                             "/c: \"%s\" is no window handle: the settings "
                                             "without an owner",
                                             {*window_text});
        }
      }
      break;
    case 'p': {
      command.verb = SaverVerb::preview;
      const std::optional<uint64_t> window =
          window_text ? parse_window_handle(*window_text) : std::nullopt;
      if (!window) {
        command.error = "zav: " + host::say(translate, "/p needs the preview's window handle");
      } else {
        command.window = *window;
      }
      break;
    }
  }
  return command;
}

}  // namespace zav::win
