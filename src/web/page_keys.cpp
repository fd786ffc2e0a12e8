/*
 * Turns a browser key event into PC-98 input: a key going down or up, a typed character, or a
 * break. The event's key name is looked up as a key code, while printable text comes from the
 * event's character, so a key without a code can still type. A press passes key down first, then
 * either the break or the typing; a release passes key up alone. Nothing is remembered between
 * events.
 */
#include "web/page_keys.h"

#include "host/typed_keys.h"

namespace zav::web {

namespace {

struct NamedKey {
  std::string_view code;
  uint8_t pc98;
};

constexpr uint8_t stop_key = 0x60;

// Letters, digits and function keys are worked out in pc98_key_code and have no row here. Names
// may share a code, as both SHIFT keys do.
constexpr NamedKey named_keys[] = {
    {"Escape", 0x00},       {"Minus", 0x0B},         {"Equal", 0x0C},  // ^
    {"IntlYen", 0x0D},      {"Backspace", 0x0E},     {"Tab", 0x0F},
    {"BracketLeft", 0x1A},  {"BracketRight", 0x1B},  {"Enter", 0x1C},  // @ and [
    {"Semicolon", 0x26},    {"Quote", 0x27},         {"Backslash", 0x28},  // : and ]
    {"Comma", 0x30},        {"Period", 0x31},        {"Slash", 0x32},
    {"IntlRo", 0x33},       {"Space", 0x34},         {"Convert", 0x35},  // _ and XFER
    {"PageUp", 0x36},       {"PageDown", 0x37},      {"Insert", 0x38},
    {"Delete", 0x39},       {"ArrowUp", 0x3A},       {"ArrowLeft", 0x3B},
    {"ArrowRight", 0x3C},   {"ArrowDown", 0x3D},     {"Home", 0x3E},
    {"End", 0x3F},          {"NumpadSubtract", 0x40}, {"NumpadDivide", 0x41},
    {"Numpad7", 0x42},      {"Numpad8", 0x43},       {"Numpad9", 0x44},
    {"NumpadMultiply", 0x45}, {"Numpad4", 0x46},     {"Numpad5", 0x47},
    {"Numpad6", 0x48},      {"NumpadAdd", 0x49},     {"Numpad1", 0x4A},
    {"Numpad2", 0x4B},      {"Numpad3", 0x4C},       {"NumpadEqual", 0x4D},
    {"Numpad0", 0x4E},      {"NumpadComma", 0x4F},   {"NumpadDecimal", 0x50},
    {"NumpadEnter", 0x1C},  {"NonConvert", 0x51},    {"Pause", stop_key},
    {"PrintScreen", 0x61},  {"ShiftLeft", 0x70},     {"ShiftRight", 0x70},
    {"CapsLock", 0x71},     {"KanaMode", 0x72},      {"AltLeft", 0x73},
    {"AltRight", 0x73},     {"ControlLeft", 0x74},   {"ControlRight", 0x74},
};

// Codes run on along a keyboard row, so the order of the letters matters: KeyS, at place 1 of the
// second row, gives 1Dh + 1 = 1Eh.
constexpr std::string_view letter_rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr uint8_t letter_row_codes[] = {0x10, 0x1D, 0x29};

// "F1" to "F10": 1 to 10; 0 for anything else.
int function_key_number(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // Refuses a leading zero such as "F01", and numbers past 10 such as "F12".
  return code[1] == '0' || n > 10 ? 0 : n;
}

// Control keys that type a character of their own.
std::optional<uint16_t> typed_control_key(const PageKeyEvent& event) {
  if (event.code == "Escape") return host::typed_escape;
  if (event.code == "Enter" || event.code == "NumpadEnter") return host::typed_return;
  if (event.code == "Backspace") return host::typed_backspace;
  if (event.code == "Tab") return host::typed_tab;
  // CTRL with a letter types the letter's control character.
  if (event.ctrl && event.code.size() == 4 && event.code.substr(0, 3) == "Key") {
    if (auto code = pc98_key_code(event.code)) {
      // Key code in the high byte, control character in the low: CTRL+A gives 1D01h. The lookup
      // has already limited the letter to A to Z, so the low byte stays within 1 to 26.
      return static_cast<uint16_t>((*code << 8) | (event.code[3] - 'A' + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint8_t> pc98_key_code(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key") {
    for (std::size_t row = 0; row < 3; ++row) {
      if (auto at = letter_rows[row].find(code[3]); at != std::string_view::npos) {
        return static_cast<uint8_t>(letter_row_codes[row] + at);
      }
    }
    return std::nullopt;
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return static_cast<uint8_t>(code[5] == '0' ? 0x0A : 0x01 + (code[5] - '1'));  // 1-9 then 0
  }
  if (const int f = function_key_number(code); f != 0) return static_cast<uint8_t>(0x62 + f - 1);
  for (const NamedKey& key : named_keys) {
    if (key.code == code) return key.pc98;
  }
  return std::nullopt;
}

void send_key(const PageKeyEvent& event, host::InputSink& input) {
  const std::optional<uint8_t> code = pc98_key_code(event.code);
  if (!event.down) {
    if (code) input.key_up(*code);
    return;
  }
  // A held key goes down once, but its repeats still reach the typing below.
  if (!event.repeat && code) input.key_down(*code);
  // Returns on repeats too, so CTRL+C never goes on to type its control character.
  if ((event.ctrl && event.code == "KeyC") || event.code == "Pause") {  // STOP
    if (!event.repeat) input.press_break();
    return;
  }
  if (auto typed = typed_control_key(event)) {
    input.type_key(*typed);
  } else if (!event.ctrl) {
    if (auto key = host::typed_key(event.character)) input.type_key(*key);
  }
}

}  // namespace zav::web
