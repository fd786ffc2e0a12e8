#include "pc98/console.h"

#include <string_view>

#include "machine/bus.h"
#include "pc98/hardware.h"

namespace zav {

namespace {

// The console's escape sequences, each character through the fast console output.
void write_console(Pc98& pc98, std::string_view sequence) {
  for (char c : sequence) {
    machine::Registers regs;
    regs.set_al(static_cast<uint8_t>(c));
    pc98.bus.interrupt(hw::fast_console_int, regs);
  }
}

void bios_cursor(Pc98& pc98, uint8_t function) {
  machine::Registers regs;
  regs.set_ah(function);
  pc98.bus.interrupt(hw::bios_int, regs);
}

constexpr uint8_t far_return = 0xCB;
constexpr uint16_t dos_set_vector_break = 0x2523;  // AH 25h, AL = interrupt 23h

}  // namespace

void clear_text_screen(Pc98& pc98) { write_console(pc98, "\x1b[2J"); }
void hide_function_keys(Pc98& pc98) { write_console(pc98, "\x1b[>1h"); }
void show_function_keys(Pc98& pc98) { write_console(pc98, "\x1b[>1l"); }
void show_console_cursor(Pc98& pc98) { write_console(pc98, "\x1b[>5l"); }

void hide_cursor(Pc98& pc98) { bios_cursor(pc98, 0x12); }
void show_cursor(Pc98& pc98) { bios_cursor(pc98, 0x11); }

// The handler is a single far return in the program's image: MS-DOS raises interrupt 23h for
// CTRL+C or STOP, the handler returns at once with the carry clear, and the program goes on.
// MS-DOS puts the old vector back from the prefix when the program ends.
void install_break_handler(Pc98& pc98) {
  auto& m = pc98.bus;
  const uint16_t image = pc98.image_segment;
  m.write8(image, hw::break_handler_offset, far_return);
  machine::Registers regs;
  regs.ax = dos_set_vector_break;
  regs.ds = image;
  regs.dx = hw::break_handler_offset;
  m.interrupt(hw::dos_int, regs);
}

}  // namespace zav
