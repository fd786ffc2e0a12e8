// SDL's keys, by their place on the keyboard, to the keys of the PC-98 (host/pc98_keys.h) that
// sit there. Keys of the PC-98 that a PC keyboard lacks sit where they do on the PC-98 (ROLL UP
// and ROLL DOWN on Page Up and Page Down, HOME/CLR on Home, HELP on End, STOP on Pause, COPY on
// Print Screen, GRPH on Alt, XFER and NFER on the Japanese keyboard's Henkan and Muhenkan).
#pragma once

#include <SDL_events.h>
#include <SDL_scancode.h>

#include <optional>

#include "host/input_rules.h"
#include "host/pc98_keys.h"

namespace zav::host {

std::optional<Pc98Key> pc98_key(SDL_Scancode scancode);

// One of SDL's key events by the PC-98 key's name; its characters come apart, as text input.
KeyEvent key_event(const SDL_KeyboardEvent& key);

}  // namespace zav::host
