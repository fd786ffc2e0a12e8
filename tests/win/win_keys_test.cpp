// Windows' virtual keys on the PC-98's keyboard (the rules of what keys do are the host core's,
// tested natively in tests/host/input_rules_test.cpp).
#include "win/win_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

namespace zav::win {
namespace {

using K = host::Pc98Key;

TEST(WinKeys, EveryPc98KeyHasItsPlaceButThoseWindowsDoesNotName) {
  std::set<K> reached;
  for (unsigned vk = 0; vk < 256; ++vk) {
    if (auto key = pc98_key(vk)) reached.insert(*key);
  }
  // Windows names the JIS keyboard's "]", and the keypad's "=" and ",", by no virtual key of
  // their own.
  const std::set<K> unnamed = {K::right_bracket, K::pad_equals, K::pad_comma};
  for (const host::Pc98KeyInfo& key : host::pc98_keys()) {
    EXPECT_EQ(reached.contains(key.key), !unnamed.contains(key.key)) << key.name;
  }
}

TEST(WinKeys, KeysByTheirPlace) {
  const std::pair<unsigned, K> cases[] = {
      {VK_ESCAPE, K::esc},   {'Q', K::q},             {'A', K::a},          {'M', K::m},
      {'1', K::digit1},      {'0', K::digit0},        {VK_PAUSE, K::stop},  {VK_CANCEL, K::stop},
      {VK_RETURN, K::enter}, {VK_PRIOR, K::roll_up},  {VK_END, K::help},    {VK_NUMPAD0, K::pad_0},
      {VK_NUMPAD7, K::pad_7}, {VK_F1, K::f1},         {VK_F10, K::f10},     {VK_MENU, K::grph},
      {VK_OEM_5, K::yen},    {VK_OEM_102, K::underscore},
  };
  for (const auto& [vk, key] : cases) EXPECT_EQ(pc98_key(vk), key) << vk;
  for (unsigned none : {VK_LWIN, VK_F11, VK_NUMLOCK, 0}) EXPECT_EQ(pc98_key(none), std::nullopt) << none;
}

}  // namespace
}  // namespace zav::win
