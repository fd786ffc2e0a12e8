// Windows' virtual keys to the PC-98 key codes of the key-state table, placed as the Linux
// host places SDL's keys: ROLL UP and ROLL DOWN on Page Up and Page Down, HOME/CLR on Home,
// HELP on End, STOP on Pause, COPY on Print Screen, GRPH on Alt, XFER and NFER on the Japanese
// keyboard's Henkan and Muhenkan.
#pragma once

#include <cstdint>
#include <optional>

namespace zav::win {

std::optional<uint8_t> pc98_key_code(unsigned virtual_key);

inline constexpr uint8_t pc98_stop_key = 0x60;

}  // namespace zav::win
