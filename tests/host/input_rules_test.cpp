// The host core's PC-98 key table and the rules that every host's input follows.
#include "host/input_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace zav::host {
namespace {

TEST(Pc98Keys, OneRowPerKeyInTheOrderOfTheirCodes) {
  std::set<std::string_view> names;
  int last = -1;
  for (const Pc98KeyInfo& key : pc98_keys()) {
    EXPECT_GT(key_code(key.key), last) << key.name;
    last = key_code(key.key);
    EXPECT_TRUE(names.insert(key.name).second) << key.name;
    EXPECT_EQ(key_info(key.key).name, key.name);
  }
  // ESC to NFER, STOP to F10, SHIFT to CTRL: no code left out between.
  EXPECT_EQ(pc98_keys().size(), (0x51 + 1) + (0x6B - 0x60 + 1) + (0x74 - 0x70 + 1));
}

TEST(Pc98Keys, TypedCharactersCarryTheCodeOfTheirKey) {
  const std::pair<char32_t, int> cases[] = {
      {'a', 0x1D61}, {'A', 0x1D41}, {'q', 0x1071}, {'m', 0x2F6D}, {'1', 0x0131}, {'0', 0x0A30},
      {'!', 0x0121}, {' ', 0x3420}, {'@', 0x1A40}, {'_', 0x335F}, {'?', 0x323F}, {'~', 0x0C7E},
      {'\\', 0x0D5C}, {'}', 0x287D},
  };
  for (const auto& [c, key] : cases) {
    ASSERT_TRUE(typed_key(c).has_value()) << static_cast<int>(c);
    EXPECT_EQ(*typed_key(c), key) << static_cast<int>(c);
  }
  // Every printable character has its key, and no key types what another does.
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_TRUE(typed_key(c).has_value()) << int(c);
  EXPECT_FALSE(typed_key(0x1F).has_value());
  EXPECT_FALSE(typed_key(0x7F).has_value());
  EXPECT_FALSE(typed_key(U'é').has_value());
  EXPECT_EQ(function_key(1), Pc98Key::f1);
  EXPECT_EQ(function_key(10), Pc98Key::f10);
  EXPECT_EQ(function_key(0), std::nullopt);
  EXPECT_EQ(function_key(11), std::nullopt);
}

// What reached the run, in order.
struct Record final : InputSink {
  std::vector<std::string> calls;
  void key_down(uint8_t code) override { calls.push_back("down " + hex(code, 2)); }
  void key_up(uint8_t code) override { calls.push_back("up " + hex(code, 2)); }
  void type_key(uint16_t key) override { calls.push_back("type " + hex(key, 4)); }
  void press_break() override { calls.push_back("break"); }
  void close_requested() override { calls.push_back("close"); }

  static std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
  }
};

using Calls = std::vector<std::string>;

KeyEvent press(std::optional<Pc98Key> key, char32_t character = 0, bool ctrl = false,
               bool repeat = false) {
  return {key, true, repeat, ctrl, character};
}

KeyEvent release(Pc98Key key) { return {key, false, false, false, 0}; }

TEST(InputRules, KeysSetTheirBitsTypeAndBreak) {
  struct Case {
    KeyEvent event;
    Calls calls;
  };
  const Case cases[] = {
      {press(Pc98Key::esc), {"down 00", "type 001B"}},
      {release(Pc98Key::esc), {"up 00"}},
      // A key held down repeats its character, not its press.
      {press(Pc98Key::enter, 0, false, true), {"type 1C0D"}},
      {press(Pc98Key::backspace), {"down 0E", "type 0E08"}},
      {press(Pc98Key::tab), {"down 0F", "type 0F09"}},
      {press(Pc98Key::a), {"down 1D"}},                 // its character comes apart
      {press(Pc98Key::a, U'A'), {"down 1D", "type 1D41"}},
      {press(Pc98Key::a, U'A', false, true), {"type 1D41"}},
      {press(Pc98Key::digit2, U'"'), {"down 02", "type 0222"}},  // what the layout gave
      {press(Pc98Key::e, U'\u00E9'), {"down 12"}},     // no PC-98 character for it
      {press(std::nullopt, U'<'), {"type 303C"}},       // a key the PC-98 lacks still types
      {press(std::nullopt), {}},
      // CTRL with a letter types its control character, also on a repeat.
      {press(Pc98Key::d, U'd', true), {"down 1F", "type 1F04"}},
      {press(Pc98Key::z, 0, true, true), {"type 291A"}},
      {press(Pc98Key::digit1, U'1', true), {"down 01"}},
      // STOP and CTRL+C are the break, once a press.
      {press(Pc98Key::c, U'c', true), {"down 2B", "break"}},
      {press(Pc98Key::c, U'c', true, true), {}},
      {press(Pc98Key::stop), {"down 60", "break"}},
      {press(Pc98Key::stop, 0, false, true), {}},
      {release(Pc98Key::stop), {"up 60"}},
  };
  for (const Case& c : cases) {
    Record run;
    InputRules().key(c.event, run);
    EXPECT_EQ(run.calls, c.calls) << (c.event.key ? key_info(*c.event.key).name : "none");
  }
  Record run;
  InputRules rules;
  for (char32_t c : {U'a', U'!', U'\u00E9', U'\r'}) rules.typed(c, run);
  rules.button(run);
  rules.wheel(run);
  rules.pointer(0, 0, run);
  rules.pointer(400, 300, run);  // without --end-on-input the mouse does nothing
  EXPECT_EQ(run.calls, (Calls{"type 1D61", "type 0121"}));
}

// A run that ends on input: events one after another, and what reached the run.
TEST(InputRules, AnyInputEndsTheRunOnceAndReachesNoProgram) {
  struct Case {
    const char* what;
    void (*events)(InputRules&, InputSink&);
    Calls calls;
  };
  const Case cases[] = {
      {"key released, then typed, then pressed",
       [](InputRules& r, InputSink& s) {
         r.key(release(Pc98Key::a), s);
         r.typed(U'a', s);
         r.key(press(Pc98Key::a, U'a'), s);
         r.key(press(Pc98Key::b), s);
       },
       {"close"}},
      {"a key the PC-98 lacks",
       [](InputRules& r, InputSink& s) { r.key(press(std::nullopt), s); }, {"close"}},
      {"a button", [](InputRules& r, InputSink& s) { r.button(s); }, {"close"}},
      {"the wheel", [](InputRules& r, InputSink& s) { r.wheel(s); }, {"close"}},
      {"the pointer within the slack of where it first was",
       [](InputRules& r, InputSink& s) {
         r.pointer(100, 100, s);
         r.pointer(104, 96, s);
         r.pointer(96, 104, s);
         r.pointer(100, 100, s);
       },
       {}},
      {"the pointer beyond it on x",
       [](InputRules& r, InputSink& s) {
         r.pointer(100, 100, s);
         r.pointer(104, 100, s);
         r.pointer(105, 100, s);
         r.pointer(200, 100, s);
       },
       {"close"}},
      {"the pointer beyond it on y, step by step",
       [](InputRules& r, InputSink& s) {
         for (int y = 50; y >= 40; --y) r.pointer(7, y, s);
       },
       {"close"}},
      {"moves count from the origin given, not from the first move",
       [](InputRules& r, InputSink& s) {
         r.pointer_origin(0, 0);
         r.pointer(300, 200, s);
       },
       {"close"}},
  };
  for (const Case& c : cases) {
    Record run;
    InputRules rules(true);
    c.events(rules, run);
    EXPECT_EQ(run.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace zav::host
