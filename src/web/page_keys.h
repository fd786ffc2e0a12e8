// The page's keys for the program: KeyboardEvent.code (the key's place on the keyboard) to the
// PC-98 key codes of the key-state table, and the characters a key types into the keyboard
// buffer, as the SDL window gives them. Keys of the PC-98 that a PC keyboard lacks sit where
// they do in the SDL window (ROLL UP and ROLL DOWN on Page Up and Page Down, HOME/CLR on Home,
// HELP on End, STOP on Pause, COPY on Print Screen, GRPH on Alt, XFER and NFER on Convert and
// NonConvert).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/run_loop.h"

namespace zav::web {

// One key event of the page, as the browser describes it.
struct PageKeyEvent {
  std::string_view code;   // KeyboardEvent.code: "KeyA", "Digit1", "Escape" ...
  char32_t character = 0;  // KeyboardEvent.key when that is a single character, else 0
  bool down = true;
  bool repeat = false;     // an auto-repeat of a key held down
  bool ctrl = false;
};

std::optional<uint8_t> pc98_key_code(std::string_view code);

// What the event does to the run: key-state bits, typed keys, the break.
void send_key(const PageKeyEvent& event, host::InputSink& input);

}  // namespace zav::web
