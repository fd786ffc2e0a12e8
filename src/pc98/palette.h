// The sixteen colours and the tone, and the analogue palette registers they reach.
#pragma once

#include "pc98/pc98.h"

namespace zav {

extern const Palette16 DefaultPalette;

void apply_palette(Pc98& pc98);
void reset_palette(Pc98& pc98);

}  // namespace zav
