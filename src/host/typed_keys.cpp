/*
 * Turns a printable ASCII character into a word of key code and character by two lookups: letters
 * by their place in a keyboard row, the rest by a search through a table of single keys. The
 * tables are constant, so calls share no state.
 */
#include "host/typed_keys.h"

#include <string_view>

namespace zav::host {

namespace {

// The characters of each key of the JIS layout, unshifted and shifted, by key code.
struct KeyCharacters {
  uint8_t code;
  char plain;
  char shifted;  // 0: none
};

constexpr KeyCharacters key_characters[] = {
    {0x01, '1', '!'}, {0x02, '2', '"'}, {0x03, '3', '#'}, {0x04, '4', '$'}, {0x05, '5', '%'},
    {0x06, '6', '&'}, {0x07, '7', '\''}, {0x08, '8', '('}, {0x09, '9', ')'}, {0x0A, '0', 0},
    {0x0B, '-', '='}, {0x0C, '^', '~'}, {0x0D, '\\', '|'}, {0x1A, '@', '`'}, {0x1B, '[', '{'},
    {0x26, ';', '+'}, {0x27, ':', '*'}, {0x28, ']', '}'}, {0x30, ',', '<'}, {0x31, '.', '>'},
    {0x32, '/', '?'}, {0x33, 0, '_'},   {0x34, ' ', 0},
};

constexpr std::string_view letter_rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr uint8_t letter_row_codes[] = {0x10, 0x1D, 0x29};

}  // namespace

std::optional<uint16_t> typed_key(char32_t character) {
  // Tested before the narrowing to char, which would turn 141h into 'A'.
  if (character < 0x20 || character > 0x7E) return std::nullopt;
  const char c = static_cast<char>(character);
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // Codes within a row run on from its first one, and the low byte keeps the case given: 'a'
  // stands at 0 in the second row, so it gives 1D61h, and 'A' gives 1D41h.
  for (std::size_t row = 0; row < 3; ++row) {
    if (auto at = letter_rows[row].find(upper); at != std::string_view::npos) {
      return static_cast<uint16_t>(((letter_row_codes[row] + at) << 8) | static_cast<uint8_t>(c));
    }
  }
  for (const KeyCharacters& key : key_characters) {
    if ((key.plain != 0 && key.plain == c) || (key.shifted != 0 && key.shifted == c)) {
      return static_cast<uint16_t>((key.code << 8) | static_cast<uint8_t>(c));
    }
  }
  return std::nullopt;
}

}  // namespace zav::host
