// The console state while the saver runs: text cleared, cursor and function-key line hidden,
// the break key harmless.
#pragma once

#include "pc98/pc98.h"

namespace zav {

void clear_text_screen(Pc98& pc98);
void hide_function_keys(Pc98& pc98);
void show_function_keys(Pc98& pc98);
void show_console_cursor(Pc98& pc98);
void hide_cursor(Pc98& pc98);
void show_cursor(Pc98& pc98);
void install_break_handler(Pc98& pc98);

}  // namespace zav
