// Windows' virtual keys to the keys of the PC-98 (host/pc98_keys.h), placed as the Linux host
// places SDL's keys: ROLL UP and ROLL DOWN on Page Up and Page Down, HOME/CLR on Home, HELP on
// End, STOP on Pause, COPY on Print Screen, GRPH on Alt, XFER and NFER on the Japanese
// keyboard's Henkan and Muhenkan.
#pragma once

#include <optional>

#include "host/pc98_keys.h"

namespace zav::win {

std::optional<host::Pc98Key> pc98_key(unsigned virtual_key);

}  // namespace zav::win
