/*
 * Checks how a browser's key event becomes PC-98 input, in two steps. The name of the physical key
 * is looked up as a PC-98 key code, and send_key then turns the whole event into calls on an input
 * sink. The sink here writes each call down as text, so a test compares both the calls and their
 * order with a list.
 */
#include "web/page_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zav::web {
namespace {

// The code follows the key's place: Digit0 comes after Digit9 at 0A, and F1 to F10 run from 62 to
// 6B. Both Enter keys share 1C.
TEST(PageKeys, CodesGiveThePc98Codes) {
  const std::pair<const char*, int> cases[] = {
      {"Escape", 0x00}, {"Digit1", 0x01},    {"Digit9", 0x09},     {"Digit0", 0x0A},
      {"KeyQ", 0x10},   {"KeyP", 0x19},      {"KeyA", 0x1D},       {"KeyL", 0x25},
      {"KeyZ", 0x29},   {"KeyM", 0x2F},      {"Enter", 0x1C},      {"NumpadEnter", 0x1C},
      {"Space", 0x34},  {"ArrowUp", 0x3A},   {"ArrowDown", 0x3D},  {"Numpad7", 0x42},
      {"Numpad0", 0x4E}, {"Pause", 0x60},    {"F1", 0x62},         {"F10", 0x6B},
      {"ShiftRight", 0x70}, {"AltLeft", 0x73}, {"ControlLeft", 0x74}, {"IntlYen", 0x0D},
  };
  for (const auto& [code, pc98] : cases) {
    ASSERT_TRUE(pc98_key_code(code).has_value()) << code;
    EXPECT_EQ(*pc98_key_code(code), pc98) << code;
  }
  // Names that are nearly right must be refused whole: F01 is not F1, and KeyAB is not KeyA.
  for (const char* code : {"", "F11", "F0", "F01", "Key", "Keya", "KeyAB", "Digit", "Digit12",
                           "MetaLeft", "Unidentified"}) {
    EXPECT_FALSE(pc98_key_code(code).has_value()) << code;
  }
}

// What a key event did to the run, in order.
class RecordingSink final : public host::InputSink {
 public:
  void key_down(uint8_t code) override { log.push_back("down " + hex(code, 2)); }
  void key_up(uint8_t code) override { log.push_back("up " + hex(code, 2)); }
  // The key's code is in the high byte and its character in the low one: 1D61 is key 1D with 'a'.
  void type_key(uint16_t key) override { log.push_back("type " + hex(key, 4)); }
  void press_break() override { log.push_back("break"); }
  void close_requested() override { log.push_back("close"); }
  std::vector<std::string> log;

 private:
  static std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
  }
};

TEST(PageKeys, EventsSetKeyStateTypeAndBreak) {
  struct Case {
    PageKeyEvent event;
    std::vector<std::string> expected;
  };
  // CTRL turns a letter into its control character, so 'a' (61) is typed as 01. A held CTRL+C
  // gives nothing more, so one press makes one break.
  const Case cases[] = {
      {{"KeyA", U'a'}, {"down 1D", "type 1D61"}},
      {{"KeyA", U'A', true, true}, {"type 1D41"}},  // a repeat types again, no second press
      {{"KeyA", U'a', false}, {"up 1D"}},
      {{"Escape"}, {"down 00", "type 001B"}},
      {{"Enter"}, {"down 1C", "type 1C0D"}},
      {{"KeyA", U'a', true, false, true}, {"down 1D", "type 1D01"}},  // CTRL+A
      {{"KeyC", U'c', true, false, true}, {"down 2B", "break"}},      // CTRL+C is the break
      {{"KeyC", U'c', true, true, true}, {}},
      {{"Pause"}, {"down 60", "break"}},
      {{"Digit2", U'"'}, {"down 02", "type 0222"}},  // the character the layout gave
      {{"MetaLeft"}, {}},
      {{"KeyE", U'\u00E9'}, {"down 12"}},  // no PC-98 character for it
  };
  for (const Case& k : cases) {
    // A new sink for each case, so the log holds this event's calls alone.
    RecordingSink sink;
    send_key(k.event, sink);
    EXPECT_EQ(sink.log, k.expected) << k.event.code;
  }
}

}  // namespace
}  // namespace zav::web
