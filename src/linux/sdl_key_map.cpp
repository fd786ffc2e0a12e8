#include "linux/sdl_key_map.h"

#include "host/program_driver.h"
#include "host/typed_keys.h"

namespace zav::host {

namespace {

// Control keys that type a character of their own.
std::optional<uint16_t> typed_control_key(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE: return typed_escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return typed_return;
    case SDL_SCANCODE_BACKSPACE: return typed_backspace;
    case SDL_SCANCODE_TAB: return typed_tab;
    default: break;
  }
  // CTRL with a letter types the letter's control character (SDL sends no text for it).
  if ((key.mod & KMOD_CTRL) != 0 && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    if (auto code = pc98_key_code(key.scancode)) {
      return static_cast<uint16_t>((*code << 8) | (key.sym - SDLK_a + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

void translate_key(const SDL_KeyboardEvent& key, InputSink& input) {
  const std::optional<uint8_t> code = pc98_key_code(key.keysym.scancode);
  if (key.type == SDL_KEYUP) {
    if (code) input.key_up(*code);
    return;
  }
  if (key.repeat == 0 && code) input.key_down(*code);
  const bool ctrl_c = (key.keysym.mod & KMOD_CTRL) != 0 && key.keysym.sym == SDLK_c;
  if (ctrl_c || key.keysym.scancode == SDL_SCANCODE_PAUSE) {  // STOP
    if (key.repeat == 0) input.press_break();
    return;
  }
  if (auto typed = typed_control_key(key.keysym)) input.type_key(*typed);
}

void translate_text(const char* text, InputSink& input) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (auto key = typed_key(static_cast<unsigned char>(*c))) input.type_key(*key);
  }
}

std::optional<uint8_t> pc98_key_code(SDL_Scancode scancode) {
  // Letters, in the rows of the keyboard.
  static constexpr SDL_Scancode top[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E,
                                         SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y,
                                         SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O,
                                         SDL_SCANCODE_P};
  static constexpr SDL_Scancode middle[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D,
                                            SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H,
                                            SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
  static constexpr SDL_Scancode bottom[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,
                                            SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N,
                                            SDL_SCANCODE_M};
  for (uint8_t i = 0; i < 10; ++i) {
    if (scancode == top[i]) return static_cast<uint8_t>(0x10 + i);
  }
  for (uint8_t i = 0; i < 9; ++i) {
    if (scancode == middle[i]) return static_cast<uint8_t>(0x1D + i);
  }
  for (uint8_t i = 0; i < 7; ++i) {
    if (scancode == bottom[i]) return static_cast<uint8_t>(0x29 + i);
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return static_cast<uint8_t>(0x01 + (scancode - SDL_SCANCODE_1));  // 1-9 then 0
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return static_cast<uint8_t>(0x62 + (scancode - SDL_SCANCODE_F1));
  }
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return esc_key;
    case SDL_SCANCODE_MINUS: return 0x0B;
    case SDL_SCANCODE_EQUALS: return 0x0C;  // ^
    case SDL_SCANCODE_INTERNATIONAL3: return 0x0D;  // yen
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;   // @
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;  // [
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_SEMICOLON: return 0x26;
    case SDL_SCANCODE_APOSTROPHE: return 0x27;    // :
    case SDL_SCANCODE_BACKSLASH: return 0x28;     // ]
    case SDL_SCANCODE_NONUSHASH: return 0x28;
    case SDL_SCANCODE_COMMA: return 0x30;
    case SDL_SCANCODE_PERIOD: return 0x31;
    case SDL_SCANCODE_SLASH: return 0x32;
    case SDL_SCANCODE_INTERNATIONAL1: return 0x33;  // _
    case SDL_SCANCODE_SPACE: return 0x34;
    case SDL_SCANCODE_INTERNATIONAL4: return 0x35;  // XFER
    case SDL_SCANCODE_PAGEUP: return 0x36;          // ROLL UP
    case SDL_SCANCODE_PAGEDOWN: return 0x37;        // ROLL DOWN
    case SDL_SCANCODE_INSERT: return 0x38;
    case SDL_SCANCODE_DELETE: return 0x39;
    case SDL_SCANCODE_UP: return 0x3A;
    case SDL_SCANCODE_LEFT: return 0x3B;
    case SDL_SCANCODE_RIGHT: return 0x3C;
    case SDL_SCANCODE_DOWN: return 0x3D;
    case SDL_SCANCODE_HOME: return 0x3E;  // HOME/CLR
    case SDL_SCANCODE_END: return 0x3F;   // HELP
    case SDL_SCANCODE_KP_MINUS: return 0x40;
    case SDL_SCANCODE_KP_DIVIDE: return 0x41;
    case SDL_SCANCODE_KP_7: return 0x42;
    case SDL_SCANCODE_KP_8: return 0x43;
    case SDL_SCANCODE_KP_9: return 0x44;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x45;
    case SDL_SCANCODE_KP_4: return 0x46;
    case SDL_SCANCODE_KP_5: return 0x47;
    case SDL_SCANCODE_KP_6: return 0x48;
    case SDL_SCANCODE_KP_PLUS: return 0x49;
    case SDL_SCANCODE_KP_1: return 0x4A;
    case SDL_SCANCODE_KP_2: return 0x4B;
    case SDL_SCANCODE_KP_3: return 0x4C;
    case SDL_SCANCODE_KP_EQUALS: return 0x4D;
    case SDL_SCANCODE_KP_0: return 0x4E;
    case SDL_SCANCODE_KP_COMMA: return 0x4F;
    case SDL_SCANCODE_KP_PERIOD: return 0x50;
    case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_INTERNATIONAL5: return 0x51;  // NFER
    case SDL_SCANCODE_PAUSE: return pc98_stop_key;
    case SDL_SCANCODE_PRINTSCREEN: return 0x61;  // COPY
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 0x70;
    case SDL_SCANCODE_CAPSLOCK: return 0x71;
    case SDL_SCANCODE_INTERNATIONAL2: return 0x72;  // KANA (katakana/hiragana)
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x73;  // GRPH
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x74;
    default: return std::nullopt;
  }
}

}  // namespace zav::host
