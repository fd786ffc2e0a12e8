#include "machine/chips/sound_board.h"

namespace zav::machine {
namespace {

constexpr uint16_t index_port = 0x188;
constexpr uint16_t data_port = 0x18A;
constexpr uint8_t status_busy = 0x80;
constexpr uint8_t reg_io_direction = 0x07;  // bit 6: port A output, bit 7: port B output
constexpr uint8_t reg_port_a = 0x0E;
constexpr uint8_t reg_port_b = 0x0F;
constexpr uint8_t port_a_output = 0x40;
constexpr uint8_t port_b_output = 0x80;
constexpr uint8_t second_stick = 0x40;  // port B bit 6
constexpr uint8_t stick_lines = 0x3F;
constexpr uint8_t ssg_registers = 16;

}  // namespace

uint8_t SoundBoard::read(uint16_t port) {
  if (port == index_port) {
    ++status_reads_;
    return stuck_busy_ ? status_busy : 0x00;
  }
  if (port != data_port || selected_ >= ssg_registers) return 0xFF;
  const uint8_t direction = regs_[reg_io_direction];
  if (selected_ == reg_port_a && (direction & port_a_output) == 0) {
    // Port A as an input: the selected joystick's lines, 0 while pressed; bits 6-7 are the
    // board's interrupt jumper and read 1.
    const int stick = (regs_[reg_port_b] & second_stick) != 0 ? 1 : 0;
    return static_cast<uint8_t>(~pressed_[stick] & stick_lines) | 0xC0;
  }
  if (selected_ == reg_port_b && (direction & port_b_output) == 0) return 0xFF;  // undriven
  return regs_[selected_];
}

void SoundBoard::write(uint16_t port, uint8_t value) {
  if (port == index_port) {
    selected_ = value;
  } else if (port == data_port && selected_ < ssg_registers) {
    regs_[selected_] = value;  // the FM registers above 0Fh are not modelled
  }
}

void SoundBoard::set_joystick(int stick, uint8_t pressed) {
  if (stick != 0 && stick != 1) return;
  pressed_[static_cast<std::size_t>(stick)] = static_cast<uint8_t>(pressed & stick_lines);
}

}  // namespace zav::machine
