/*
 * Translates a key's physical position, as SDL reports it, into a PC-98 key. Letters, digits and
 * F1 to F10 are worked out from their offset within SDL's consecutive runs, and the remaining keys
 * come from a table. Several PC keys may share one PC-98 key there, as both Shift keys do, so the
 * mapping cannot be reversed. key_event wraps the result with the state of the press.
 */
#include "linux/sdl_key_map.h"

namespace zav::host {

namespace {

using K = Pc98Key;
using Place = KeyPlace<SDL_Scancode>;

// The keys that are neither letters, digits nor F1 to F10.
constexpr Place places[] = {
    {SDL_SCANCODE_ESCAPE, K::esc}, {SDL_SCANCODE_MINUS, K::minus}, {SDL_SCANCODE_EQUALS, K::caret},
    {SDL_SCANCODE_INTERNATIONAL3, K::yen}, {SDL_SCANCODE_BACKSPACE, K::backspace},
    {SDL_SCANCODE_TAB, K::tab}, {SDL_SCANCODE_LEFTBRACKET, K::at},
    {SDL_SCANCODE_RIGHTBRACKET, K::left_bracket}, {SDL_SCANCODE_RETURN, K::enter},
    {SDL_SCANCODE_KP_ENTER, K::enter}, {SDL_SCANCODE_SEMICOLON, K::semicolon},
    {SDL_SCANCODE_APOSTROPHE, K::colon}, {SDL_SCANCODE_BACKSLASH, K::right_bracket},
    {SDL_SCANCODE_NONUSHASH, K::right_bracket}, {SDL_SCANCODE_COMMA, K::comma},
    {SDL_SCANCODE_PERIOD, K::period}, {SDL_SCANCODE_SLASH, K::slash},
    {SDL_SCANCODE_INTERNATIONAL1, K::underscore}, {SDL_SCANCODE_SPACE, K::space},
    {SDL_SCANCODE_INTERNATIONAL4, K::xfer}, {SDL_SCANCODE_PAGEUP, K::roll_up},
    {SDL_SCANCODE_PAGEDOWN, K::roll_down}, {SDL_SCANCODE_INSERT, K::ins},
    {SDL_SCANCODE_DELETE, K::del}, {SDL_SCANCODE_UP, K::up}, {SDL_SCANCODE_LEFT, K::left},
    {SDL_SCANCODE_RIGHT, K::right}, {SDL_SCANCODE_DOWN, K::down}, {SDL_SCANCODE_HOME, K::home_clr},
    {SDL_SCANCODE_END, K::help}, {SDL_SCANCODE_KP_MINUS, K::pad_minus},
    {SDL_SCANCODE_KP_DIVIDE, K::pad_slash}, {SDL_SCANCODE_KP_7, K::pad_7},
    {SDL_SCANCODE_KP_8, K::pad_8}, {SDL_SCANCODE_KP_9, K::pad_9},
    {SDL_SCANCODE_KP_MULTIPLY, K::pad_asterisk}, {SDL_SCANCODE_KP_4, K::pad_4},
    {SDL_SCANCODE_KP_5, K::pad_5}, {SDL_SCANCODE_KP_6, K::pad_6},
    {SDL_SCANCODE_KP_PLUS, K::pad_plus}, {SDL_SCANCODE_KP_1, K::pad_1},
    {SDL_SCANCODE_KP_2, K::pad_2}, {SDL_SCANCODE_KP_3, K::pad_3},
    {SDL_SCANCODE_KP_EQUALS, K::pad_equals}, {SDL_SCANCODE_KP_0, K::pad_0},
    {SDL_SCANCODE_KP_COMMA, K::pad_comma}, {SDL_SCANCODE_KP_PERIOD, K::pad_period},
    {SDL_SCANCODE_INTERNATIONAL5, K::nfer}, {SDL_SCANCODE_PAUSE, K::stop},
    {SDL_SCANCODE_PRINTSCREEN, K::copy}, {SDL_SCANCODE_LSHIFT, K::shift},
    {SDL_SCANCODE_RSHIFT, K::shift}, {SDL_SCANCODE_CAPSLOCK, K::caps},
    {SDL_SCANCODE_INTERNATIONAL2, K::kana},  // katakana/hiragana
    {SDL_SCANCODE_LALT, K::grph}, {SDL_SCANCODE_RALT, K::grph}, {SDL_SCANCODE_LCTRL, K::ctrl},
    {SDL_SCANCODE_RCTRL, K::ctrl},
};

}  // namespace

std::optional<Pc98Key> pc98_key(SDL_Scancode scancode) {
  // SDL numbers the letters A to Z, and the digits 1 to 9 then 0, in a row.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A, so it gives U'C'.
    return key_typing(U'A' + (scancode - SDL_SCANCODE_A));
  }
  // The bounds are in the right order: SDL places 0 after 9, so SDL_SCANCODE_0 is the highest of
  // the ten.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // The string follows SDL's order: offset 0 picks '1' and offset 9 picks '0'.
    return key_typing(U"1234567890"[scancode - SDL_SCANCODE_1]);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    // The offset starts at 0, hence the + 1: F1 passes 1 and F10 passes 10. F11 and F12 fall
    // outside the range and have no row in the table.
    return function_key(scancode - SDL_SCANCODE_F1 + 1);
  }
  return key_at<SDL_Scancode>(places, scancode);
}

KeyEvent key_event(const SDL_KeyboardEvent& key) {
  KeyEvent event;
  // The scancode is used and not keysym.sym, so the user's keyboard layout does not change which
  // key is meant.
  event.key = pc98_key(key.keysym.scancode);
  // Whatever is not SDL_KEYDOWN counts as a release, so only key events may be passed in.
  event.down = key.type == SDL_KEYDOWN;
  event.repeat = key.repeat != 0;
  // KMOD_CTRL covers both the left and the right Ctrl key.
  event.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  return event;
}

}  // namespace zav::host
