#include "app/life_cycle.h"

#include "pc98/console.h"
#include "pc98/expanded_memory.h"
#include "pc98/graphics_screen.h"
#include "pc98/input.h"
#include "pc98/palette.h"
#include "pc98/text_screen.h"

namespace zav {
namespace {

constexpr uint16_t conventional_memory_allowed = 1;
constexpr uint16_t graphics_page_1 = 2;  // page mask
constexpr uint16_t detect_sound_board = 0;

}  // namespace

// No result is looked at: a missing service is simply left out.
void prepare_machine(Pc98& pc98) {
  install_break_handler(pc98);
  mute_key_beep(pc98);
  save_text_screen(pc98, conventional_memory_allowed);
  backup_graphics(pc98, graphics_page_1);
  graphics_start(pc98);
  clear_text_screen(pc98);
  hide_cursor(pc98);
  hide_function_keys(pc98);
  detect_joystick(pc98, detect_sound_board);
}

// restore_graphics leaves the drawing page at 0, so graphics_stop clears page 0; the text
// screen comes back last among the console steps, so the function-key line and the cursor end
// as they were saved.
void restore_machine(Pc98& pc98) {
  reset_palette(pc98);
  flush_keyboard(pc98);
  restore_graphics(pc98);
  graphics_stop(pc98);
  show_function_keys(pc98);
  show_cursor(pc98);
  restore_text_screen(pc98);
  unmute_key_beep(pc98);
}

}  // namespace zav
