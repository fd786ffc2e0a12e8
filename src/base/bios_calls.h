// The BIOS calls (interrupt 18h) the program makes, one named function each.
#pragma once

#include <cstdint>

#include "machine/bus.h"

namespace zav::bios {

void graphics_on(machine::Bus& bus);   // 40h
void graphics_off(machine::Bus& bus);  // 41h
// 42h: CH bits 7-6 the display area, bit 5 colour, bit 4 the page on show.
void set_display_area(machine::Bus& bus, uint8_t ch);
void cursor_on(machine::Bus& bus);   // 11h
void cursor_off(machine::Bus& bus);  // 12h
// 0Bh: the CRT mode in AL. The first kind of 30-line extension takes BX and the text at ES:DI.
uint8_t sense_crt_mode(machine::Bus& bus, uint16_t bx, uint16_t es, uint16_t di);
// Any other call by its AX and BX, for the 30-line extensions' probes; its registers come back.
machine::Registers call(machine::Bus& bus, uint16_t ax, uint16_t bx);

}  // namespace zav::bios
