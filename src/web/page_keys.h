// The page's keys: KeyboardEvent.code (the key's place on the keyboard) to the keys of the
// PC-98 (host/pc98_keys.h) that sit there, placed as in the SDL window (ROLL UP and ROLL DOWN on
// Page Up and Page Down, HOME/CLR on Home, HELP on End, STOP on Pause, COPY on Print Screen,
// GRPH on Alt, XFER and NFER on Convert and NonConvert).
#pragma once

#include <optional>
#include <string_view>

#include "host/pc98_keys.h"
#include "host/screen.h"

namespace zav::web {

// One key event of the page, as the browser describes it.
struct PageKeyEvent {
  std::string_view code;   // KeyboardEvent.code: "KeyA", "Digit1", "Escape" ...
  char32_t character = 0;  // KeyboardEvent.key when that is a single character, else 0
  bool down = true;
  bool repeat = false;     // an auto-repeat of a key held down
  bool ctrl = false;
};

std::optional<host::Pc98Key> pc98_key(std::string_view code);

// What the event does to the run, by the host's rules (host/input_rules.h).
void send_key(const PageKeyEvent& event, host::InputSink& input);

}  // namespace zav::web
