// SDL's keys, by their place on the keyboard, to the PC-98 key codes of the key-state table.
// Keys of the PC-98 that a PC keyboard lacks sit where they do on the PC-98 (ROLL UP and ROLL
// DOWN on Page Up and Page Down, HOME/CLR on Home, HELP on End, STOP on Pause, COPY on Print
// Screen, GRPH on Alt, XFER and NFER on the Japanese keyboard's Henkan and Muhenkan).
#pragma once

#include <SDL_events.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "host/screen.h"

namespace zav::host {

std::optional<uint8_t> pc98_key_code(SDL_Scancode scancode);

inline constexpr uint8_t pc98_stop_key = 0x60;

// What one of SDL's key events does on the PC-98: the key's bit in the key-state table (a key
// held down repeats no press), STOP or CTRL+C as a break, and a control key's character typed.
void translate_key(const SDL_KeyboardEvent& key, InputSink& input);
// The printable characters of SDL's text input, typed.
void translate_text(const char* text, InputSink& input);

}  // namespace zav::host
