// Keeping the user's text screen, cursor position and function-key line over the run.
#pragma once

#include <cstdint>

#include "pc98/pc98.h"

namespace zav {

uint16_t save_text_screen(Pc98& pc98, uint16_t conventional_allowed);
uint16_t restore_text_screen(Pc98& pc98);
uint8_t detect_line_bios(Pc98& pc98);

}  // namespace zav
