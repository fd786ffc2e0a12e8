#include "pc98/console.h"

#include <string_view>

#include "base/bios_calls.h"
#include "base/dos_calls.h"
#include "base/hardware.h"
#include "machine/bus.h"

namespace zav {

namespace {

// The console's escape sequences, each character through the fast console output.
void write_console(Pc98& pc98, std::string_view sequence) {
  for (char c : sequence) dos::fast_console_out(pc98.bus, c);
}

constexpr uint8_t far_return = 0xCB;
constexpr uint8_t break_interrupt = 0x23;

}  // namespace

void clear_text_screen(Pc98& pc98) { write_console(pc98, "\x1b[2J"); }
void hide_function_keys(Pc98& pc98) { write_console(pc98, "\x1b[>1h"); }
void show_function_keys(Pc98& pc98) { write_console(pc98, "\x1b[>1l"); }
void show_console_cursor(Pc98& pc98) { write_console(pc98, "\x1b[>5l"); }

void hide_cursor(Pc98& pc98) { bios::cursor_off(pc98.bus); }
void show_cursor(Pc98& pc98) { bios::cursor_on(pc98.bus); }

// The handler is a single far return in the program's image: MS-DOS raises interrupt 23h for
// CTRL+C or STOP, the handler returns at once with the carry clear, and the program goes on.
// MS-DOS puts the old vector back from the prefix when the program ends.
void install_break_handler(Pc98& pc98) {
  auto& m = pc98.bus;
  const uint16_t image = pc98.image_segment;
  m.write8(image, hw::break_handler_offset, far_return);
  dos::set_vector(m, break_interrupt, image, hw::break_handler_offset);
}

}  // namespace zav
