// What a screen's input does to the run, the same on every host. The screen names each key by
// its place on the PC-98's keyboard (pc98_keys.h) and hands over its buttons, wheel and pointer;
// these rules turn that into the run's input (screen.h):
//   a key goes down      -> its bit in the key-state table, unless it is a repeat of a key held
//                           down; STOP or CTRL+C is the break (once per press) and types
//                           nothing; ESC, RETURN, BS and TAB type their control characters,
//                           CTRL with a letter the letter's control character (on every repeat,
//                           as the PC-98 repeats them); a character the key event carries is
//                           typed unless CTRL is held;
//   a key goes up        -> its bit cleared;
//   a character typed    -> into the keyboard buffer (the PC-98's printable ASCII only).
// A run that ends on input (--end-on-input, a screen saver's /s) gives the program none of it:
// the first key press, mouse button, turn of the wheel, or move of the pointer by more than
// pointer_slack pixels either way from where it first was ends the run, as closing its window
// does.
#pragma once

#include <cstdint>
#include <optional>

#include "host/pc98_keys.h"
#include "host/screen.h"

namespace zav::host {

// One key event of a screen.
struct KeyEvent {
  std::optional<Pc98Key> key;  // none: a key the PC-98 lacks (which still ends a saver's run)
  bool down = true;
  bool repeat = false;     // an auto-repeat of a key held down
  bool ctrl = false;
  char32_t character = 0;  // what the key types, where the screen tells it with the key; else 0
};

// How far the pointer may move before a run that ends on input ends, in pixels either way.
inline constexpr int pointer_slack = 4;

class InputRules {
 public:
  explicit InputRules(bool end_on_input = false) : end_on_input_(end_on_input) {}

  void key(const KeyEvent& event, InputSink& run);
  // A character typed apart from its key's event (SDL's text input, Windows' WM_CHAR).
  void typed(char32_t character, InputSink& run);
  void button(InputSink& run);
  void wheel(InputSink& run);
  // Where the pointer is now, in pixels of the screen or the window.
  void pointer(int x, int y, InputSink& run);
  // Moves count from here; without it, from where the first pointer() puts the pointer.
  void pointer_origin(int x, int y);

 private:
  struct Point {
    int x, y;
  };
  void end(InputSink& run);

  bool end_on_input_;
  bool ended_ = false;
  std::optional<Point> origin_;
};

}  // namespace zav::host
