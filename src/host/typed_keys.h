// Typed characters as the PC-98 keyboard BIOS puts them into the keyboard buffer: the key code
// of the key that gives the character on the PC-98's own (JIS) layout in the high byte, the
// character in the low byte.
#pragma once

#include <cstdint>
#include <optional>

namespace zav::host {

// A printable ASCII character (20h-7Eh), or none.
std::optional<uint16_t> typed_key(char32_t character);

// The control keys that type a character of their own.
inline constexpr uint16_t typed_escape = 0x001B;
inline constexpr uint16_t typed_return = 0x1C0D;
inline constexpr uint16_t typed_backspace = 0x0E08;
inline constexpr uint16_t typed_tab = 0x0F09;

}  // namespace zav::host
