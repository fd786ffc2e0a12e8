// The page's keys on the PC-98's keyboard (the rules of what keys do are the host core's, tested
// natively in tests/host/input_rules_test.cpp).
#include "web/page_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace zav::web {
namespace {

using K = host::Pc98Key;

// The codes of a keyboard's keys as browsers name them (UI Events KeyboardEvent code values),
// but for the letters, the digits and F1 to F24.
constexpr std::string_view other_codes[] = {
    "Backquote", "Backslash", "BracketLeft", "BracketRight", "Comma", "Equal", "IntlBackslash",
    "IntlRo", "IntlYen", "Minus", "Period", "Quote", "Semicolon", "Slash", "AltLeft", "AltRight",
    "Backspace", "CapsLock", "ContextMenu", "ControlLeft", "ControlRight", "Enter", "MetaLeft",
    "MetaRight", "ShiftLeft", "ShiftRight", "Space", "Tab", "Convert", "KanaMode", "Lang1",
    "Lang2", "NonConvert", "Delete", "End", "Help", "Home", "Insert", "PageDown", "PageUp",
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "NumLock", "Numpad0", "Numpad1",
    "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9",
    "NumpadAdd", "NumpadComma", "NumpadDecimal", "NumpadDivide", "NumpadEnter", "NumpadEqual",
    "NumpadMultiply", "NumpadSubtract", "Escape", "PrintScreen", "ScrollLock", "Pause", "Fn",
    "Unidentified",
};

// Joins the listed codes with the regular families, which are generated. The codes the page has no
// key for are included on purpose: callers must expect pc98_key() to give nothing for some.
std::vector<std::string> every_code() {
  std::vector<std::string> codes(std::begin(other_codes), std::end(other_codes));
  const auto add = [&](const char* format, int value) {
    // The longest code made here is six characters, as in Digit9, so eight bytes hold it with its
    // terminator.
    char code[8];
    std::snprintf(code, sizeof code, format, value);
    codes.emplace_back(code);
  };
  for (int c = 'A'; c <= 'Z'; ++c) add("Key%c", c);
  for (int c = '0'; c <= '9'; ++c) add("Digit%c", c);
  for (int f = 1; f <= 24; ++f) add("F%d", f);
  return codes;
}

// Works backwards from the host's list of keys: it gathers whatever the browser codes reach, then
// looks for each PC-98 key among them. A key added to the host without a code on the page fails
// here by name. Which code reaches it is left to the next test.
TEST(PageKeys, EveryPc98KeyHasItsPlace) {
  std::set<K> reached;
  for (const std::string& code : every_code()) {
    if (auto key = pc98_key(code)) reached.insert(*key);
  }
  for (const host::Pc98KeyInfo& key : host::pc98_keys()) {
    EXPECT_TRUE(reached.contains(key.key)) << key.name;
  }
}

TEST(PageKeys, KeysByTheirPlace) {
  // Place counts, not the name on the key: Backslash gives the right bracket and End gives HELP.
  // Two codes may share a key, as Enter and NumpadEnter do.
  const std::pair<const char*, K> cases[] = {
      {"Escape", K::esc},      {"Digit1", K::digit1},    {"Digit9", K::digit9},
      {"Digit0", K::digit0},   {"KeyQ", K::q},           {"KeyP", K::p},
      {"KeyA", K::a},          {"KeyL", K::l},           {"KeyZ", K::z},
      {"KeyM", K::m},          {"Enter", K::enter},      {"NumpadEnter", K::enter},
      {"Space", K::space},     {"ArrowUp", K::up},       {"ArrowDown", K::down},
      {"Numpad7", K::pad_7},   {"Numpad0", K::pad_0},    {"Pause", K::stop},
      {"F1", K::f1},           {"F10", K::f10},          {"ShiftRight", K::shift},
      {"AltLeft", K::grph},    {"ControlLeft", K::ctrl}, {"IntlYen", K::yen},
      {"Backslash", K::right_bracket}, {"PageUp", K::roll_up}, {"End", K::help},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(pc98_key(code), key) << code;
  // Near misses that a loose parser would let through: a number past F10, a leading zero, a small
  // letter, a character too few or too many. MetaLeft and Unidentified are real codes with no
  // PC-98 key.
  for (const char* code : {"", "F11", "F0", "F01", "Key", "Keya", "KeyAB", "Digit", "Digit12",
                           "MetaLeft", "Unidentified"}) {
    EXPECT_EQ(pc98_key(code), std::nullopt) << code;
  }
}

// What a key event did to the run, in order.
class RecordingSink final : public host::InputSink {
 public:
  void key_down(uint8_t code) override { log.push_back("down " + hex(code, 2)); }
  void key_up(uint8_t code) override { log.push_back("up " + hex(code, 2)); }
  // Four digits, because the value joins two bytes: in 1D61 the high one is the key's code and the
  // low one the character 'a'.
  void type_key(uint16_t key) override { log.push_back("type " + hex(key, 4)); }
  void press_break() override { log.push_back("break"); }
  void close_requested() override { log.push_back("close"); }
  std::vector<std::string> log;

 private:
  static std::string hex(unsigned value, int digits) {
    char text[8];
    // The star takes the width from `digits`, so 1D prints as 1D with two and as 001D with four.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
  }
};

// The page's events reach the rules whole: the character with the key, repeat, CTRL.
TEST(PageKeys, EventsReachTheRules) {
  struct Case {
    PageKeyEvent event;
    std::vector<std::string> expected;
  };
  // A repeat types again without a second key down, and a release types nothing. CTRL turns 'a'
  // (61) into 01, while CTRL+C gives a break in place of a typed key. The '<' of IntlBackslash is
  // typed with no key going down.
  const Case cases[] = {
      {{"KeyA", U'a'}, {"down 1D", "type 1D61"}},
      {{"KeyA", U'A', true, true}, {"type 1D41"}},
      {{"KeyA", U'a', false}, {"up 1D"}},
      {{"KeyA", U'a', true, false, true}, {"down 1D", "type 1D01"}},  // CTRL+A
      {{"KeyC", U'c', true, false, true}, {"down 2B", "break"}},
      {{"IntlBackslash", U'<'}, {"type 303C"}},
  };
  for (const Case& k : cases) {
    // A new sink for each event, so its log holds that event's calls alone.
    RecordingSink sink;
    send_key(k.event, sink);
    // The whole log is compared, so an extra call or a changed order fails as a missing one does.
    EXPECT_EQ(sink.log, k.expected) << k.event.code;
  }
}

}  // namespace
}  // namespace zav::web
