// SDL's keys on the PC-98's keyboard (the rules of what keys do are the host core's, tested in
// input_rules_test.cpp).
#include <gtest/gtest.h>

#include <set>

#include "host/pc98_keys.h"
#include "linux/sdl_key_map.h"

namespace zav::host {
namespace {

using K = Pc98Key;

// Gathers what pc98_key gives over the whole scancode range, then looks for each entry of
// pc98_keys() in that set, so a PC-98 key that no scancode leads to fails under its own name.
// Scancodes that give nothing are passed over.
TEST(SdlKeys, EveryPc98KeyHasItsPlace) {
  std::set<K> reached;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    if (auto key = pc98_key(static_cast<SDL_Scancode>(s))) reached.insert(*key);
  }
  for (const Pc98KeyInfo& key : pc98_keys()) EXPECT_TRUE(reached.contains(key.key)) << key.name;
}

TEST(SdlKeys, KeysByTheirPlace) {
  // A scancode names a place on the keyboard, not the character printed there, so EQUALS is paired
  // with caret and LEFTBRACKET with at. Two scancodes may share one key, as RETURN and KP_ENTER
  // do.
  const std::pair<SDL_Scancode, K> cases[] = {
      {SDL_SCANCODE_ESCAPE, K::esc},     {SDL_SCANCODE_1, K::digit1},
      {SDL_SCANCODE_9, K::digit9},       {SDL_SCANCODE_0, K::digit0},
      {SDL_SCANCODE_Q, K::q},            {SDL_SCANCODE_P, K::p},
      {SDL_SCANCODE_A, K::a},            {SDL_SCANCODE_L, K::l},
      {SDL_SCANCODE_Z, K::z},            {SDL_SCANCODE_M, K::m},
      {SDL_SCANCODE_RETURN, K::enter},   {SDL_SCANCODE_KP_ENTER, K::enter},
      {SDL_SCANCODE_EQUALS, K::caret},   {SDL_SCANCODE_LEFTBRACKET, K::at},
      {SDL_SCANCODE_BACKSLASH, K::right_bracket}, {SDL_SCANCODE_NONUSHASH, K::right_bracket},
      {SDL_SCANCODE_PAGEUP, K::roll_up}, {SDL_SCANCODE_END, K::help},
      {SDL_SCANCODE_KP_7, K::pad_7},     {SDL_SCANCODE_KP_0, K::pad_0},
      {SDL_SCANCODE_PAUSE, K::stop},     {SDL_SCANCODE_PRINTSCREEN, K::copy},
      {SDL_SCANCODE_F1, K::f1},          {SDL_SCANCODE_F10, K::f10},
      {SDL_SCANCODE_RSHIFT, K::shift},   {SDL_SCANCODE_RALT, K::grph},
      {SDL_SCANCODE_INTERNATIONAL4, K::xfer}, {SDL_SCANCODE_INTERNATIONAL5, K::nfer},
  };
  for (const auto& [scancode, key] : cases) {
    EXPECT_EQ(pc98_key(scancode), key) << SDL_GetScancodeName(scancode);
  }
  for (SDL_Scancode none : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_LGUI,
                            SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_UNKNOWN}) {
    EXPECT_EQ(pc98_key(none), std::nullopt) << SDL_GetScancodeName(none);
  }
}

TEST(SdlKeys, EventsByName) {
  SDL_KeyboardEvent e{};
  e.type = SDL_KEYDOWN;
  e.keysym.scancode = SDL_SCANCODE_C;
  e.keysym.sym = SDLK_c;
  // The right Ctrl alone has to be enough for ctrl.
  e.keysym.mod = KMOD_RCTRL;
  KeyEvent k = key_event(e);
  EXPECT_EQ(k.key, K::c);
  EXPECT_TRUE(k.down && k.ctrl && !k.repeat);
  EXPECT_EQ(k.character, 0u);  // SDL's text comes apart

  // The struct is reused, so sym still holds SDLK_c while the scancode becomes LGUI: the empty key
  // below shows that key_event goes by the scancode. Shift takes the place of Ctrl in mod, so ctrl
  // has to drop.
  e.type = SDL_KEYUP;
  e.repeat = 1;
  e.keysym.scancode = SDL_SCANCODE_LGUI;
  e.keysym.mod = KMOD_LSHIFT;
  k = key_event(e);
  EXPECT_EQ(k.key, std::nullopt);
  EXPECT_TRUE(!k.down && !k.ctrl && k.repeat);
}

}  // namespace
}  // namespace zav::host
