// The PC-98's keyboard, by key name: each key's code (its bit in the key-state table, the high
// byte of what it types) and the characters it types on the PC-98's own (JIS) layout. Every
// host maps its own key codes (SDL's scancodes, Windows' virtual keys, the page's
// KeyboardEvent.code) to these names; what a key event then does is the host core's
// (input_rules.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zav::host {

// The value of each name is its key code; a key without one follows the key before it.
enum class Pc98Key : uint8_t {
  esc = 0x00,
  digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
  minus, caret, yen, backspace, tab,
  q = 0x10, w, e, r, t, y, u, i, o, p,
  at, left_bracket, enter,
  a = 0x1D, s, d, f, g, h, j, k, l,
  semicolon, colon, right_bracket,
  z = 0x29, x, c, v, b, n, m,
  comma = 0x30, period, slash, underscore, space, xfer, roll_up, roll_down,
  ins, del, up, left, right, down, home_clr, help,
  pad_minus = 0x40, pad_slash, pad_7, pad_8, pad_9, pad_asterisk, pad_4, pad_5, pad_6,
  pad_plus, pad_1, pad_2, pad_3, pad_equals, pad_0, pad_comma, pad_period, nfer,
  stop = 0x60, copy, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  shift = 0x70, caps, kana, grph, ctrl,
};

constexpr uint8_t key_code(Pc98Key key) { return static_cast<uint8_t>(key); }

// One key of the table.
struct Pc98KeyInfo {
  Pc98Key key;
  std::string_view name;  // as the keyboard is labelled: "ROLL UP", "Q", "1"
  char plain;             // typed unshifted; 0: none
  char shifted;           // typed with SHIFT; 0: none
};

// Every key of the keyboard, in the order of their codes.
std::span<const Pc98KeyInfo> pc98_keys();
const Pc98KeyInfo& key_info(Pc98Key key);

// The key that types this printable ASCII character, unshifted or shifted (a letter in either
// case): "Q" for 'q' and 'Q', "1" for '1' and '!'.
std::optional<Pc98Key> key_typing(char32_t character);
// F1 to F10 by their number; none for any other number.
std::optional<Pc98Key> function_key(int number);

// Where one of a platform's key codes sits on the PC-98's keyboard.
template <typename Code>
struct KeyPlace {
  Code code;
  Pc98Key key;
};

template <typename Code>
std::optional<Pc98Key> key_at(std::span<const KeyPlace<Code>> places, Code code) {
  for (const KeyPlace<Code>& place : places) {
    if (place.code == code) return place.key;
  }
  return std::nullopt;
}

// A typed character as the PC-98 keyboard BIOS puts it into the keyboard buffer: the code of
// the key that types it in the high byte, the character in the low byte. Printable ASCII
// (20h-7Eh) only; none for anything else.
std::optional<uint16_t> typed_key(char32_t character);

}  // namespace zav::host
