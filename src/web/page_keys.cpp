/*
 * Turns the browser's name for a key's place into a PC-98 key and hands the whole event to the
 * host's input rules. Letters and digits are recognised by the shape of their code, F1 to F10 by
 * their number, and the rest through a table of places. The typed character plays no part in
 * choosing the key; it travels beside it in the event.
 */
#include "web/page_keys.h"

#include "host/input_rules.h"

namespace zav::web {

namespace {

using K = host::Pc98Key;
using Place = host::KeyPlace<std::string_view>;

// The keys that are neither letters, digits nor F1 to F10.
constexpr Place places[] = {
    {"Escape", K::esc},
    {"Minus", K::minus},
    {"Equal", K::caret},
    {"IntlYen", K::yen},
    {"Backspace", K::backspace},
    {"Tab", K::tab},
    {"BracketLeft", K::at},
    {"BracketRight", K::left_bracket},
    {"Enter", K::enter},
    {"NumpadEnter", K::enter},
    {"Semicolon", K::semicolon},
    {"Quote", K::colon},
    {"Backslash", K::right_bracket},
    {"Comma", K::comma},
    {"Period", K::period},
    {"Slash", K::slash},
    {"IntlRo", K::underscore},
    {"Space", K::space},
    {"Convert", K::xfer},
    {"PageUp", K::roll_up},
    {"PageDown", K::roll_down},
    {"Insert", K::ins},
    {"Delete", K::del},
    {"ArrowUp", K::up},
    {"ArrowLeft", K::left},
    {"ArrowRight", K::right},
    {"ArrowDown", K::down},
    {"Home", K::home_clr},
    {"End", K::help},
    {"NumpadSubtract", K::pad_minus},
    {"NumpadDivide", K::pad_slash},
    {"Numpad7", K::pad_7},
    {"Numpad8", K::pad_8},
    {"Numpad9", K::pad_9},
    {"NumpadMultiply", K::pad_asterisk},
    {"Numpad4", K::pad_4},
    {"Numpad5", K::pad_5},
    {"Numpad6", K::pad_6},
    {"NumpadAdd", K::pad_plus},
    {"Numpad1", K::pad_1},
    {"Numpad2", K::pad_2},
    {"Numpad3", K::pad_3},
    {"NumpadEqual", K::pad_equals},
    {"Numpad0", K::pad_0},
    {"NumpadComma", K::pad_comma},
    {"NumpadDecimal", K::pad_period},
    {"NonConvert", K::nfer},
    {"Pause", K::stop},
    {"PrintScreen", K::copy},
    {"ShiftLeft", K::shift},
    {"ShiftRight", K::shift},
    {"CapsLock", K::caps},
    {"KanaMode", K::kana},
    {"AltLeft", K::grph},
    {"AltRight", K::grph},
    {"ControlLeft", K::ctrl},
    {"ControlRight", K::ctrl},
};

// "F1" to "F10": 1 to 10; 0 for anything else.
int function_key_number(std::string_view code) {
  // Two or three characters keep n at 99 or less and guarantee that code[1] exists for the last
  // test.
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // The test of code[1] turns down a leading zero: F01 would otherwise count as 1. F10 gives 10,
  // F11 gives 0.
  return code[1] == '0' || n > 10 ? 0 : n;
}

}  // namespace

std::optional<host::Pc98Key> pc98_key(std::string_view code) {
  // The length is compared first, so code[3] is read only when it exists.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return host::key_typing(static_cast<unsigned char>(code[3]));
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return host::key_typing(static_cast<unsigned char>(code[5]));
  }
  if (const int f = function_key_number(code); f != 0) return host::function_key(f);
  return host::key_at<std::string_view>(places, code);
}

void send_key(const PageKeyEvent& event, host::InputSink& input) {
  host::KeyEvent key;
  // This may be empty for a place without a PC-98 key; the event still goes on with its character
  // and ctrl state.
  key.key = pc98_key(event.code);
  key.down = event.down;
  key.repeat = event.repeat;
  key.ctrl = event.ctrl;
  key.character = event.character;
  // The rules object lives for this one call, so it carries nothing from one event to the next.
  host::InputRules().key(key, input);
}

}  // namespace zav::web
