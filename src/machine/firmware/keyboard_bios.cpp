#include "machine/firmware/keyboard_bios.h"

namespace zav::machine {
namespace {

constexpr uint16_t flag_byte = 0x0500;
constexpr uint8_t flag_no_beep = 0x20;
constexpr uint16_t key_table = 0x052A;
constexpr uint16_t key_table_size = 16;
// Byte 0Eh of the table (key codes 70h-77h: SHIFT, CAPS, KANA, GRPH, CTRL) is mirrored in the
// shift-state byte that follows the table.
constexpr uint16_t shift_group = 0x0E;
constexpr uint16_t shift_state = 0x053A;

}  // namespace

KeyboardBios::KeyboardBios(Memory& memory) : memory_(memory) {
  memory_.write8(0, flag_byte, 0);
  for (uint16_t i = 0; i < key_table_size; ++i) {
    memory_.write8(0, static_cast<uint16_t>(key_table + i), 0);
  }
  memory_.write8(0, shift_state, 0);
}

uint8_t KeyboardBios::group(uint8_t index) {
  return memory_.read8(0, static_cast<uint16_t>(key_table + index));
}

void KeyboardBios::set_key(uint8_t code, bool held) {
  if (code >= key_table_size * 8) return;  // no such key
  const auto address = static_cast<uint16_t>(key_table + (code >> 3));
  const auto bit = static_cast<uint8_t>(1u << (code & 7));
  const uint8_t old = memory_.read8(0, address);
  memory_.write8(0, address, static_cast<uint8_t>(held ? old | bit : old & ~bit));
  if ((code >> 3) == shift_group) memory_.write8(0, shift_state, memory_.read8(0, address));
}

void KeyboardBios::key_down(uint8_t code) { set_key(code, true); }

void KeyboardBios::key_up(uint8_t code) { set_key(code, false); }

bool KeyboardBios::key_held(uint8_t code) {
  if (code >= key_table_size * 8) return false;
  return (group(static_cast<uint8_t>(code >> 3)) >> (code & 7) & 1) != 0;
}

void KeyboardBios::type_key(uint16_t key) {
  if (buffer_.size() >= buffer_capacity) {
    // The key is lost; the BIOS beeps about it unless the flag byte says not to.
    if ((memory_.read8(0, flag_byte) & flag_no_beep) == 0) ++beeps_;
    return;
  }
  buffer_.push_back(key);
}

bool KeyboardBios::pop(uint16_t& key) {
  if (buffer_.empty()) return false;
  key = buffer_.front();
  buffer_.pop_front();
  return true;
}

bool KeyboardBios::peek(uint16_t& key) const {
  if (buffer_.empty()) return false;
  key = buffer_.front();
  return true;
}

}  // namespace zav::machine
