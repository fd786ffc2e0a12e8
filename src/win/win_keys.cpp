/*
 * Translates one Windows virtual key into a PC-98 key code, or nothing for a key without a
 * counterpart. Runs of keys whose codes follow on from each other are computed from a starting
 * code. The number pad goes through a small table, and the remaining keys through a switch.
 */
#include "win/win_keys.h"

#include <windows.h>

#include <string_view>

namespace zav::win {

std::optional<uint8_t> pc98_key_code(unsigned virtual_key) {
  // Letters, in the rows of the keyboard.
  static constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // The code of each row's leftmost letter; the others count up from it. S is at index 1 of the
  // second row, so it gives 0x1D + 1 = 0x1E.
  static constexpr uint8_t row_start[] = {0x10, 0x1D, 0x29};
  for (int r = 0; r < 3; ++r) {
    // The cast keeps only the low byte, so 0x151 would be found as Q. The range test on the full
    // value below rejects it.
    const std::size_t at = rows[r].find(static_cast<char>(virtual_key));
    if (virtual_key >= 'A' && virtual_key <= 'Z' && at != std::string_view::npos) {
      return static_cast<uint8_t>(row_start[r] + at);
    }
  }
  if (virtual_key >= '1' && virtual_key <= '9') return static_cast<uint8_t>(virtual_key - '1' + 1);
  // 0 follows 9 in the codes, so it cannot share the formula above.
  if (virtual_key == '0') return 0x0A;
  // F1 to F10 give 0x62 to 0x6B; F11 and above reach the default and give nothing.
  if (virtual_key >= VK_F1 && virtual_key <= VK_F10) {
    return static_cast<uint8_t>(0x62 + (virtual_key - VK_F1));
  }
  if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) {
    // Indexed by digit. The codes run along the pad's rows from the top, 7 8 9 being 0x42 to 0x44,
    // so no single offset would fit.
    static constexpr uint8_t pad[] = {0x4E, 0x4A, 0x4B, 0x4C, 0x46, 0x47, 0x48, 0x42, 0x43, 0x44};
    return pad[virtual_key - VK_NUMPAD0];
  }
  switch (virtual_key) {
    // Zero is a real key code here: callers must test whether the optional holds a value, not
    // whether the code is nonzero.
    case VK_ESCAPE: return 0x00;
    case VK_OEM_MINUS: return 0x0B;
    case VK_OEM_PLUS: return 0x0C;  // ^
    case VK_OEM_5: return 0x0D;     // yen
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_OEM_4: return 0x1A;     // @
    case VK_OEM_6: return 0x1B;     // [
    case VK_RETURN: return 0x1C;
    case VK_OEM_1: return 0x26;     // ;
    case VK_OEM_7: return 0x27;     // :
    case VK_OEM_COMMA: return 0x30;
    case VK_OEM_PERIOD: return 0x31;
    case VK_OEM_2: return 0x32;     // /
    case VK_OEM_102: return 0x33;   // _
    case VK_SPACE: return 0x34;
    case VK_CONVERT: return 0x35;   // XFER
    case VK_PRIOR: return 0x36;     // ROLL UP
    case VK_NEXT: return 0x37;      // ROLL DOWN
    case VK_INSERT: return 0x38;
    case VK_DELETE: return 0x39;
    case VK_UP: return 0x3A;
    case VK_LEFT: return 0x3B;
    case VK_RIGHT: return 0x3C;
    case VK_DOWN: return 0x3D;
    case VK_HOME: return 0x3E;      // HOME/CLR
    case VK_END: return 0x3F;       // HELP
    case VK_SUBTRACT: return 0x40;
    case VK_DIVIDE: return 0x41;
    case VK_MULTIPLY: return 0x45;
    case VK_ADD: return 0x49;
    case VK_DECIMAL: return 0x50;
    case VK_NONCONVERT: return 0x51;  // NFER
    case VK_PAUSE: return pc98_stop_key;
    case VK_SNAPSHOT: return 0x61;    // COPY
    case VK_SHIFT: return 0x70;
    case VK_CAPITAL: return 0x71;
    case VK_KANA: return 0x72;
    case VK_MENU: return 0x73;        // GRPH
    case VK_CONTROL: return 0x74;
    default: return std::nullopt;
  }
}

}  // namespace zav::win
