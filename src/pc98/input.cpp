#include "pc98/input.h"

#include <array>

#include "base/dos_calls.h"
#include "base/hardware.h"
#include "machine/bus.h"

namespace zav {

namespace {

// Stick bits.
constexpr uint8_t stick_up = 0x01;
constexpr uint8_t stick_down = 0x02;
constexpr uint8_t stick_left = 0x04;
constexpr uint8_t stick_right = 0x08;
constexpr uint8_t stick_trigger1 = 0x10;
constexpr uint8_t stick_trigger2 = 0x20;
constexpr uint8_t stick_shift = 0x40;
constexpr uint8_t stick_q = 0x80;
constexpr uint8_t joystick_lines = 0x3F;  // bits 0-5 of a joystick byte, once inverted

struct KeyBits {
  uint8_t code;  // PC-98 key code
  uint8_t bits;
};

// The keys that the keyboard stick reads, grouped by their byte of the key-state table.
constexpr KeyBits stick_keys[] = {
    {0x10, stick_q},                                        // Q
    {0x1C, stick_trigger2},                                 // RETURN
    {0x22, stick_left},  {0x23, stick_down},                // H, J
    {0x24, stick_up},    {0x25, stick_right},               // K, L
    {0x29, stick_trigger1}, {0x2A, stick_trigger2},         // Z, X
    {0x34, stick_trigger1},                                 // SPACE
    {0x3A, stick_up},    {0x3B, stick_left},                // cursor up, left
    {0x3C, stick_right}, {0x3D, stick_down},                // cursor right, down
    {0x42, stick_up | stick_left},                          // keypad 7
    {0x43, stick_up},                                       // keypad 8
    {0x44, stick_up | stick_right},                         // keypad 9
    {0x46, stick_left},                                     // keypad 4
    {0x48, stick_right},                                    // keypad 6
    {0x4A, stick_down | stick_left},                        // keypad 1
    {0x4B, stick_down},                                     // keypad 2
    {0x4C, stick_down | stick_right},                       // keypad 3
    {0x70, stick_shift},                                    // SHIFT
};
constexpr uint8_t esc_code = 0x00;

// The table bytes that hold ESC and the stick keys, read one after another (the keyboard
// interrupt may change the table between two reads).
constexpr std::array<uint8_t, 10> key_table_bytes{0x0, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xE};

struct KeyboardReading {
  uint8_t stick = 0;
  uint16_t esc = 0;
};

KeyboardReading decode_keyboard(machine::Bus& m) {
  std::array<uint8_t, 16> table{};
  for (uint8_t index : key_table_bytes) table[index] = m.read8(0, hw::key_state_table + index);
  auto held = [&](uint8_t code) { return ((table[code >> 3] >> (code & 7)) & 1) != 0; };
  KeyboardReading reading;
  for (const KeyBits& key : stick_keys) {
    if (held(key.code)) reading.stick |= key.bits;
  }
  reading.esc = held(esc_code) ? 1 : 0;
  return reading;
}

// The sound chip's status port shows bit 7 while the chip is busy. A stuck chip, or no board
// at all (the port then reads FFh), would keep the wait going for ever, so it gives up after
// this many reads.
constexpr uint32_t sound_busy_reads = 65536;

bool wait_sound_ready(machine::Bus& m) {
  for (uint32_t i = 0; i < sound_busy_reads; ++i) {
    if ((m.in(hw::sound_select) & hw::sound_busy) == 0) return true;
  }
  return false;
}

// Selects a chip register; false when the chip never got ready.
bool select_sound_register(machine::Bus& m, uint8_t reg) {
  if (!wait_sound_ready(m)) return false;
  m.out(hw::sound_select, reg);
  return wait_sound_ready(m);
}

bool try_sound_register_write(machine::Bus& m, uint8_t reg, uint8_t data) {
  if (!select_sound_register(m, reg)) return false;
  m.out(hw::sound_data, data);
  return true;
}

bool try_sound_register_read(machine::Bus& m, uint8_t reg, uint8_t& data) {
  if (!select_sound_register(m, reg)) return false;
  data = m.in(hw::sound_data);
  return true;
}

constexpr uint8_t ssg_mixer = 0x07;
constexpr uint8_t ssg_port_a = 0x0E;
constexpr uint8_t ssg_port_b = 0x0F;
constexpr uint8_t ssg_first_joystick = 0x80;
constexpr uint8_t ssg_second_joystick = 0xC0;
constexpr uint8_t ssg_tone_noise_enables = 0x3F;
constexpr uint8_t ssg_port_a_in_b_out = 0x80;

// Reads both joysticks through the chip's port A, with port B choosing the stick. Interrupts
// stay off for the whole step so that nothing reaches the chip between a select and its data.
// A chip that stops answering is taken as gone from then on.
void read_sound_board_joysticks(Pc98& pc98, uint16_t& p1, uint16_t& p2) {
  auto& m = pc98.bus;
  const bool previous = m.disable_interrupts();
  auto read_stick = [&](uint8_t select, uint16_t& word) {
    if (!try_sound_register_write(m, ssg_port_b, select)) {
      pc98.joystick.use_sound_board = 0;
      return false;
    }
    m.out(hw::sound_select, ssg_port_a);  // no busy wait here
    word |= static_cast<uint8_t>(~m.in(hw::sound_data)) & joystick_lines;
    return true;
  };
  if (read_stick(ssg_first_joystick, p1)) read_stick(ssg_second_joystick, p2);
  m.restore_interrupts(previous);
}

void read_board_joysticks(machine::Bus& m, uint16_t port, uint16_t& p1, uint16_t& p2) {
  constexpr uint8_t board_read = 0x30;
  m.out(port, board_read);
  p1 |= static_cast<uint8_t>(~m.in(port)) & joystick_lines;
  m.out(port, board_read);
  p2 |= static_cast<uint8_t>(~m.in(static_cast<uint16_t>(port + 2))) & joystick_lines;
}

// A joystick board answers its control byte in bit 7 of its two read ports: 40h sets the
// base port's, 80h that of base + 2.
bool joystick_board_answers(machine::Bus& m, uint16_t base) {
  const auto second = static_cast<uint16_t>(base + 2);
  m.out(base, 0x40);
  uint8_t first_read = m.in(base);
  uint8_t second_read = m.in(second);
  if ((first_read & 0x80) == 0 || (second_read & 0x80) != 0) return false;
  m.out(base, 0x80);
  first_read = m.in(base);
  second_read = m.in(second);
  return (first_read & 0x80) == 0 && (second_read & 0x80) != 0;
}

// Mode 0: a port with nothing behind it reads FFh.
bool sound_board_seen(machine::Bus& m) {
  for (int i = 0; i < 256; ++i) {
    if (m.in(hw::sound_select) != 0xFF) return true;
  }
  return false;
}

// Port A becomes an input for the joystick lines, port B an output for the stick select; the
// mixer's tone and noise enables keep their values.
bool set_sound_board_directions(machine::Bus& m) {
  const bool previous = m.disable_interrupts();
  uint8_t mixer = 0;
  bool ok = try_sound_register_read(m, ssg_mixer, mixer);
  if (ok) {
    ok = try_sound_register_write(
        m, ssg_mixer, static_cast<uint8_t>((mixer & ssg_tone_noise_enables) | ssg_port_a_in_b_out));
  }
  m.restore_interrupts(previous);
  return ok;
}

constexpr uint8_t key_beep_off = 0x20;  // bit of the BIOS flag byte

}  // namespace

uint16_t read_input(Pc98& pc98) {
  auto& m = pc98.bus;
  const KeyboardReading keys = decode_keyboard(m);
  uint16_t p1 = keys.stick;
  uint16_t p2 = 0;
  if (pc98.joystick.use_sound_board == 1) read_sound_board_joysticks(pc98, p1, p2);
  if (pc98.joystick.board_port != 0) read_board_joysticks(m, pc98.joystick.board_port, p1, p2);
  pc98.sticks.stick1 = p1;
  pc98.sticks.stick2 = p2;
  return keys.esc;
}

// Between two read_input calls the keyboard's bits pile up in stick1, so a key that was down
// only for a moment still shows.
uint16_t read_keyboard_input(Pc98& pc98) {
  const KeyboardReading keys = decode_keyboard(pc98.bus);
  pc98.sticks.stick1 |= keys.stick;
  return keys.esc;
}

uint16_t detect_joystick(Pc98& pc98, uint16_t mode) {
  auto& m = pc98.bus;
  for (uint16_t base : hw::joystick_board_ports) {
    if (joystick_board_answers(m, base)) {
      pc98.joystick.board_port = base;
      pc98.joystick.use_sound_board = 0;
      return 2;
    }
  }
  pc98.joystick.board_port = 0;

  bool present = false;
  if (mode == 0) {
    present = sound_board_seen(m);
  } else if (mode == 1) {
    present = true;
  }
  // A chip whose busy waits give up while its directions are set is no board at all.
  if (!present || !set_sound_board_directions(m)) {
    pc98.joystick.use_sound_board = 0;
    return 0;
  }
  pc98.joystick.use_sound_board = 1;
  return 1;
}

void flush_keyboard(Pc98& pc98) {
  dos::flush_keyboard(pc98.bus);
}

void mute_key_beep(Pc98& pc98) {
  auto& m = pc98.bus;
  m.write8(0, hw::bios_flag, static_cast<uint8_t>(m.read8(0, hw::bios_flag) | key_beep_off));
}

void unmute_key_beep(Pc98& pc98) {
  auto& m = pc98.bus;
  m.write8(0, hw::bios_flag, static_cast<uint8_t>(m.read8(0, hw::bios_flag) & ~key_beep_off));
}

void sound_register_write(Pc98& pc98, uint8_t reg, uint8_t data) {
  if (!try_sound_register_write(pc98.bus, reg, data)) pc98.joystick.use_sound_board = 0;
}

// A read that gives up answers as an empty port does.
uint8_t sound_register_read(Pc98& pc98, uint8_t reg) {
  uint8_t data = 0xFF;
  if (!try_sound_register_read(pc98.bus, reg, data)) {
    pc98.joystick.use_sound_board = 0;
    return 0xFF;
  }
  return data;
}

}  // namespace zav
