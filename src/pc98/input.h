// The keyboard as a stick with triggers (through the BIOS key-state table), the joysticks, the
// keyboard buffer and the key beep.
#pragma once

#include <cstdint>

#include "pc98/pc98.h"

namespace zav {

uint16_t read_input(Pc98& pc98);           // 1 while ESC is held; replaces both sticks
uint16_t read_keyboard_input(Pc98& pc98);  // 1 while ESC is held; ORs into stick1
uint16_t detect_joystick(Pc98& pc98, uint16_t mode);  // 2 board, 1 sound board, 0 none
void flush_keyboard(Pc98& pc98);
void mute_key_beep(Pc98& pc98);
void unmute_key_beep(Pc98& pc98);
void sound_register_write(Pc98& pc98, uint8_t reg, uint8_t data);
uint8_t sound_register_read(Pc98& pc98, uint8_t reg);

}  // namespace zav
