/*
 * Turns each request into an interrupt 18h with the function number in AH. Requests whose answer
 * is not needed go through call_ah; sense_crt_mode and call fill the registers themselves, because
 * they take other inputs and hand a result back. No state is kept here between calls.
 */
#include "base/bios_calls.h"

#include "base/hardware.h"

namespace zav::bios {

namespace {

enum Function : uint8_t {
  crt_mode = 0x0B,
  cursor_display_start = 0x11,
  cursor_display_stop = 0x12,
  graphics_start = 0x40,
  graphics_stop = 0x41,
  graphics_display_area = 0x42,
};

void call_ah(machine::Bus& bus, uint8_t function, uint16_t cx = 0) {
  machine::Registers regs;
  regs.set_ah(function);
  regs.cx = cx;
  bus.interrupt(hw::bios_int, regs);
}

}  // namespace

void graphics_on(machine::Bus& bus) { call_ah(bus, graphics_start); }
void graphics_off(machine::Bus& bus) { call_ah(bus, graphics_stop); }
void set_display_area(machine::Bus& bus, uint8_t ch) {
  // The area byte travels in the upper half of CX: a ch of C0h gives CX = C000h, with CL 0.
  call_ah(bus, graphics_display_area, static_cast<uint16_t>(ch << 8));
}
void cursor_on(machine::Bus& bus) { call_ah(bus, cursor_display_start); }
void cursor_off(machine::Bus& bus) { call_ah(bus, cursor_display_stop); }

uint8_t sense_crt_mode(machine::Bus& bus, uint16_t bx, uint16_t es, uint16_t di) {
  machine::Registers regs;
  regs.set_ah(crt_mode);
  regs.bx = bx;
  regs.es = es;
  regs.di = di;
  bus.interrupt(hw::bios_int, regs);
  return regs.al();
}

machine::Registers call(machine::Bus& bus, uint16_t ax, uint16_t bx) {
  machine::Registers regs;
  regs.ax = ax;
  regs.bx = bx;
  bus.interrupt(hw::bios_int, regs);
  return regs;
}

}  // namespace zav::bios
