// Masked drawing of a loaded pattern at any pixel position, through the graphic charger.
#pragma once

#include <cstdint>

#include "patterns/patterns.h"

namespace zav {

void draw_pattern(Patterns& patterns, uint16_t x, uint16_t y, uint16_t index);
void set_speedup_mode(Patterns& patterns, bool on);

// The entry's shifted copy, made anew if the entry now holds another block or size. The entry
// must hold a pattern.
const ShiftedPattern& shifted_copy(Patterns& patterns, uint16_t index);

}  // namespace zav
