/*
 * Maps between PC-98 keys, their names and the characters they type, all from one constant table.
 * key_info() and key_typing() search it in the two directions, and typed_key() builds on the
 * second to make the word that goes into the keyboard buffer. The table never changes, so the
 * references and spans handed out stay good for the whole run.
 */
#include "host/pc98_keys.h"

namespace zav::host {

namespace {

using K = Pc98Key;

// Each row holds the key, its name, and what it types plain and with SHIFT, 0 for nothing. Each
// printable ASCII character stands in just one row; the keypad rows have zeros, so '7' finds the
// main row's key. ESC, RETURN, BS and TAB have zeros as well: their control characters come from
// the input rules.
constexpr Pc98KeyInfo keys[] = {
    {K::esc, "ESC", 0, 0},
    {K::digit1, "1", '1', '!'},
    {K::digit2, "2", '2', '"'},
    {K::digit3, "3", '3', '#'},
    {K::digit4, "4", '4', '$'},
    {K::digit5, "5", '5', '%'},
    {K::digit6, "6", '6', '&'},
    {K::digit7, "7", '7', '\''},
    {K::digit8, "8", '8', '('},
    {K::digit9, "9", '9', ')'},
    {K::digit0, "0", '0', 0},
    {K::minus, "-", '-', '='},
    {K::caret, "^", '^', '~'},
    {K::yen, "YEN", '\\', '|'},
    {K::backspace, "BS", 0, 0},
    {K::tab, "TAB", 0, 0},
    {K::q, "Q", 'q', 'Q'},
    {K::w, "W", 'w', 'W'},
    {K::e, "E", 'e', 'E'},
    {K::r, "R", 'r', 'R'},
    {K::t, "T", 't', 'T'},
    {K::y, "Y", 'y', 'Y'},
    {K::u, "U", 'u', 'U'},
    {K::i, "I", 'i', 'I'},
    {K::o, "O", 'o', 'O'},
    {K::p, "P", 'p', 'P'},
    {K::at, "@", '@', '`'},
    {K::left_bracket, "[", '[', '{'},
    {K::enter, "RETURN", 0, 0},
    {K::a, "A", 'a', 'A'},
    {K::s, "S", 's', 'S'},
    {K::d, "D", 'd', 'D'},
    {K::f, "F", 'f', 'F'},
    {K::g, "G", 'g', 'G'},
    {K::h, "H", 'h', 'H'},
    {K::j, "J", 'j', 'J'},
    {K::k, "K", 'k', 'K'},
    {K::l, "L", 'l', 'L'},
    {K::semicolon, ";", ';', '+'},
    {K::colon, ":", ':', '*'},
    {K::right_bracket, "]", ']', '}'},
    {K::z, "Z", 'z', 'Z'},
    {K::x, "X", 'x', 'X'},
    {K::c, "C", 'c', 'C'},
    {K::v, "V", 'v', 'V'},
    {K::b, "B", 'b', 'B'},
    {K::n, "N", 'n', 'N'},
    {K::m, "M", 'm', 'M'},
    {K::comma, ",", ',', '<'},
    {K::period, ".", '.', '>'},
    {K::slash, "/", '/', '?'},
    {K::underscore, "_", 0, '_'},
    {K::space, "SPACE", ' ', 0},
    {K::xfer, "XFER", 0, 0},
    {K::roll_up, "ROLL UP", 0, 0},
    {K::roll_down, "ROLL DOWN", 0, 0},
    {K::ins, "INS", 0, 0},
    {K::del, "DEL", 0, 0},
    {K::up, "UP", 0, 0},
    {K::left, "LEFT", 0, 0},
    {K::right, "RIGHT", 0, 0},
    {K::down, "DOWN", 0, 0},
    {K::home_clr, "HOME/CLR", 0, 0},
    {K::help, "HELP", 0, 0},
    {K::pad_minus, "KEYPAD -", 0, 0},
    {K::pad_slash, "KEYPAD /", 0, 0},
    {K::pad_7, "KEYPAD 7", 0, 0},
    {K::pad_8, "KEYPAD 8", 0, 0},
    {K::pad_9, "KEYPAD 9", 0, 0},
    {K::pad_asterisk, "KEYPAD *", 0, 0},
    {K::pad_4, "KEYPAD 4", 0, 0},
    {K::pad_5, "KEYPAD 5", 0, 0},
    {K::pad_6, "KEYPAD 6", 0, 0},
    {K::pad_plus, "KEYPAD +", 0, 0},
    {K::pad_1, "KEYPAD 1", 0, 0},
    {K::pad_2, "KEYPAD 2", 0, 0},
    {K::pad_3, "KEYPAD 3", 0, 0},
    {K::pad_equals, "KEYPAD =", 0, 0},
    {K::pad_0, "KEYPAD 0", 0, 0},
    {K::pad_comma, "KEYPAD ,", 0, 0},
    {K::pad_period, "KEYPAD .", 0, 0},
    {K::nfer, "NFER", 0, 0},
    {K::stop, "STOP", 0, 0},
    {K::copy, "COPY", 0, 0},
    {K::f1, "F1", 0, 0},
    {K::f2, "F2", 0, 0},
    {K::f3, "F3", 0, 0},
    {K::f4, "F4", 0, 0},
    {K::f5, "F5", 0, 0},
    {K::f6, "F6", 0, 0},
    {K::f7, "F7", 0, 0},
    {K::f8, "F8", 0, 0},
    {K::f9, "F9", 0, 0},
    {K::f10, "F10", 0, 0},
    {K::shift, "SHIFT", 0, 0},
    {K::caps, "CAPS", 0, 0},
    {K::kana, "KANA", 0, 0},
    {K::grph, "GRPH", 0, 0},
    {K::ctrl, "CTRL", 0, 0},
};

}  // namespace

std::span<const Pc98KeyInfo> pc98_keys() { return keys; }

const Pc98KeyInfo& key_info(Pc98Key key) {
  for (const Pc98KeyInfo& info : keys) {
    if (info.key == key) return info;
  }
  return keys[0];  // not reached: every name of the enumeration is in the table
}

std::optional<Pc98Key> key_typing(char32_t character) {
  // Checked before the cast to char, which would otherwise cut U+0141 down to 0x41 and take it for
  // 'A'.
  if (character < 0x20 || character > 0x7E) return std::nullopt;
  const auto c = static_cast<char>(character);
  for (const Pc98KeyInfo& key : keys) {
    // 'a' and 'A' both give the A key; whether SHIFT is needed is not reported.
    if ((key.plain != 0 && key.plain == c) || (key.shifted != 0 && key.shifted == c)) {
      return key.key;
    }
  }
  return std::nullopt;
}

std::optional<Pc98Key> function_key(int number) {
  if (number < 1 || number > 10) return std::nullopt;
  // Counts on f1 to f10 having key codes in a row: 3 gives the code of f1 plus 2.
  return static_cast<Pc98Key>(key_code(Pc98Key::f1) + number - 1);
}

std::optional<uint16_t> typed_key(char32_t character) {
  const std::optional<Pc98Key> key = key_typing(character);
  if (!key) return std::nullopt;
  // Key code in the high byte, character in the low: code 0x1D with 'A' makes 0x1D41. Only the low
  // byte tells 'a' from 'A', as both come from the same key.
  return static_cast<uint16_t>((key_code(*key) << 8) | static_cast<uint8_t>(character));
}

}  // namespace zav::host
