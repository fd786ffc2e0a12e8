// Taking over the graphics screen and giving it back; clearing and copying pages.
#pragma once

#include <cstdint>

#include "pc98/pc98.h"

namespace zav {

void graphics_start(Pc98& pc98);
void graphics_stop(Pc98& pc98);
void show_graphics(Pc98& pc98);
void hide_graphics(Pc98& pc98);
void set_display_area(Pc98& pc98);
void clear_graphics_page(Pc98& pc98);
// 1 when page (bit 0) now holds a copy of the other page, 0 when no buffer could be had.
int16_t copy_page(Pc98& pc98, uint16_t page);

}  // namespace zav
