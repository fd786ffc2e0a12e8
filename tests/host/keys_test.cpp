#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/sdl_key_map.h"
#include "host/typed_keys.h"

namespace zav::host {
namespace {

TEST(Keys, SdlKeysGiveThePc98Codes) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x00}, {SDL_SCANCODE_1, 0x01},      {SDL_SCANCODE_9, 0x09},
      {SDL_SCANCODE_0, 0x0A},      {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_P, 0x19},      {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_A, 0x1D},      {SDL_SCANCODE_L, 0x25},      {SDL_SCANCODE_Z, 0x29},
      {SDL_SCANCODE_M, 0x2F},      {SDL_SCANCODE_SPACE, 0x34},  {SDL_SCANCODE_UP, 0x3A},
      {SDL_SCANCODE_LEFT, 0x3B},   {SDL_SCANCODE_RIGHT, 0x3C},  {SDL_SCANCODE_DOWN, 0x3D},
      {SDL_SCANCODE_KP_MINUS, 0x40}, {SDL_SCANCODE_KP_7, 0x42}, {SDL_SCANCODE_KP_5, 0x47},
      {SDL_SCANCODE_KP_0, 0x4E},   {SDL_SCANCODE_KP_PERIOD, 0x50}, {SDL_SCANCODE_PAUSE, 0x60},
      {SDL_SCANCODE_F1, 0x62},     {SDL_SCANCODE_F10, 0x6B},    {SDL_SCANCODE_LSHIFT, 0x70},
      {SDL_SCANCODE_RSHIFT, 0x70}, {SDL_SCANCODE_LCTRL, 0x74},  {SDL_SCANCODE_LALT, 0x73},
  };
  for (const auto& [scancode, code] : cases) {
    ASSERT_TRUE(pc98_key_code(scancode).has_value()) << scancode;
    EXPECT_EQ(*pc98_key_code(scancode), code) << scancode;
  }
  EXPECT_FALSE(pc98_key_code(SDL_SCANCODE_F12).has_value());
  EXPECT_FALSE(pc98_key_code(SDL_SCANCODE_UNKNOWN).has_value());
}

TEST(Keys, TypedCharactersCarryTheirKeyCode) {
  const std::pair<char32_t, int> cases[] = {
      {'a', 0x1D61}, {'A', 0x1D41}, {'q', 0x1071}, {'m', 0x2F6D}, {'1', 0x0131}, {'0', 0x0A30},
      {'!', 0x0121}, {' ', 0x3420}, {'@', 0x1A40}, {'_', 0x335F}, {'?', 0x323F}, {'~', 0x0C7E},
  };
  for (const auto& [c, key] : cases) {
    ASSERT_TRUE(typed_key(c).has_value()) << static_cast<int>(c);
    EXPECT_EQ(*typed_key(c), key) << static_cast<int>(c);
  }
  EXPECT_FALSE(typed_key(0x1F).has_value());
  EXPECT_FALSE(typed_key(0x7F).has_value());
  EXPECT_FALSE(typed_key(U'é').has_value());
}

// Writes down what reaches the run, in order.
struct Record final : InputSink {
  std::vector<std::string> calls;
  void key_down(uint8_t code) override { calls.push_back("down " + std::to_string(code)); }
  void key_up(uint8_t code) override { calls.push_back("up " + std::to_string(code)); }
  void type_key(uint16_t key) override { calls.push_back("type " + std::to_string(key)); }
  void press_break() override { calls.push_back("break"); }
  void close_requested() override { calls.push_back("close"); }
};

SDL_KeyboardEvent key_event(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod,
                            Uint8 repeat = 0) {
  SDL_KeyboardEvent e{};
  e.type = type;
  e.repeat = repeat;
  e.keysym.scancode = scancode;
  e.keysym.sym = sym;
  e.keysym.mod = mod;
  return e;
}

TEST(Keys, KeyEventsBecomeKeyStatesBreaksAndTypedControlKeys) {
  struct Case {
    SDL_KeyboardEvent event;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0), {"down 0", "type 27"}},
      {key_event(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0), {"up 0"}},
      // A key held down repeats its character, not its press.
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 1), {"type 7181"}},
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0), {"down 29"}},  // its text comes apart
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), {"down 43", "break"}},
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 1), {}},
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d, KMOD_RCTRL), {"down 31", "type 7940"}},
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0), {"down 96", "break"}},
      {key_event(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12, 0), {}},
  };
  for (const Case& c : cases) {
    Record record;
    translate_key(c.event, record);
    EXPECT_EQ(record.calls, c.calls) << c.event.keysym.scancode;
  }
  Record text;
  translate_text("a!\xC3\xA9", text);  // what is not ASCII types nothing
  EXPECT_EQ(text.calls, (std::vector<std::string>{"type 7521", "type 289"}));
}

}  // namespace
}  // namespace zav::host
