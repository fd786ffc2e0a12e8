// Taking the machine over at the start of the run and giving it back at the end.
#pragma once

#include "pc98/pc98.h"

namespace zav {

// Break key harmless, key beep muted, text screen and graphics page 1 saved, graphics screen
// on, text screen, cursor and function-key line hidden, joystick looked for.
void prepare_machine(Pc98& pc98);
// Default palette, keyboard buffer emptied, graphics page 1 back, graphics off, function-key
// line, cursor and text screen back as they were, key beep on again.
void restore_machine(Pc98& pc98);

}  // namespace zav
