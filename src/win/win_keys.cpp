/*
 * Finds the PC-98 key for a virtual key in three steps: letters and digits by their character, F1
 * to F10 by their number, and the rest by a search of the places table. Two entries may lead to
 * one key, as VK_PAUSE and VK_CANCEL both give stop. Shift, Ctrl and Alt are listed only by their
 * general codes, not the left and right ones.
 */
#include "win/win_keys.h"

#include <windows.h>

namespace zav::win {

namespace {

using K = host::Pc98Key;
using Place = host::KeyPlace<unsigned>;

// The keys that are neither letters, digits nor F1 to F10.
constexpr Place places[] = {
    {VK_ESCAPE, K::esc}, {VK_OEM_MINUS, K::minus}, {VK_OEM_PLUS, K::caret},
    {VK_OEM_5, K::yen}, {VK_BACK, K::backspace}, {VK_TAB, K::tab},
    {VK_OEM_4, K::at}, {VK_OEM_6, K::left_bracket}, {VK_RETURN, K::enter},
    {VK_OEM_1, K::semicolon}, {VK_OEM_7, K::colon}, {VK_OEM_COMMA, K::comma},
    {VK_OEM_PERIOD, K::period}, {VK_OEM_2, K::slash}, {VK_OEM_102, K::underscore},
    {VK_SPACE, K::space}, {VK_CONVERT, K::xfer}, {VK_PRIOR, K::roll_up},
    {VK_NEXT, K::roll_down}, {VK_INSERT, K::ins}, {VK_DELETE, K::del},
    {VK_UP, K::up}, {VK_LEFT, K::left}, {VK_RIGHT, K::right}, {VK_DOWN, K::down},
    {VK_HOME, K::home_clr}, {VK_END, K::help}, {VK_SUBTRACT, K::pad_minus},
    {VK_DIVIDE, K::pad_slash}, {VK_NUMPAD7, K::pad_7}, {VK_NUMPAD8, K::pad_8},
    {VK_NUMPAD9, K::pad_9}, {VK_MULTIPLY, K::pad_asterisk}, {VK_NUMPAD4, K::pad_4},
    {VK_NUMPAD5, K::pad_5}, {VK_NUMPAD6, K::pad_6}, {VK_ADD, K::pad_plus},
    {VK_NUMPAD1, K::pad_1}, {VK_NUMPAD2, K::pad_2}, {VK_NUMPAD3, K::pad_3},
    {VK_NUMPAD0, K::pad_0}, {VK_DECIMAL, K::pad_period}, {VK_NONCONVERT, K::nfer},
    {VK_PAUSE, K::stop},
    {VK_CANCEL, K::stop},  // Pause with Ctrl held
    {VK_SNAPSHOT, K::copy}, {VK_SHIFT, K::shift}, {VK_CAPITAL, K::caps},
    {VK_KANA, K::kana}, {VK_MENU, K::grph}, {VK_CONTROL, K::ctrl},
};

}  // namespace

std::optional<host::Pc98Key> pc98_key(unsigned virtual_key) {
  // The virtual keys of letters and digits are their characters.
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
    // Only capitals are tested for, because the codes of small letters belong to other keys: 'a'
    // is 0x61, which is VK_NUMPAD1.
    return host::key_typing(virtual_key);
  }
  if (virtual_key >= VK_F1 && virtual_key <= VK_F10) {
    // The codes of the function keys are consecutive and function_key is given a number from 1:
    // VK_F3 - VK_F1 is 2, so F3 passes 3.
    return host::function_key(static_cast<int>(virtual_key - VK_F1) + 1);
  }
  return host::key_at<unsigned>(places, virtual_key);
}

}  // namespace zav::win
