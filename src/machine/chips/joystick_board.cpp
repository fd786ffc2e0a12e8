#include "machine/chips/joystick_board.h"

namespace zav::machine {
namespace {

constexpr uint8_t stick_lines = 0x3F;
constexpr uint8_t always_set = 0x40;
constexpr uint8_t first_answer = 0x40;   // control bit answered in bit 7 of the base port
constexpr uint8_t second_answer = 0x80;  // control bit answered in bit 7 of base + 2

}  // namespace

uint8_t JoystickBoard::read(uint16_t port) const {
  const bool second = port != base_;
  const uint8_t lines = static_cast<uint8_t>(~pressed_[second ? 1 : 0] & stick_lines);
  const uint8_t answer = second ? second_answer : first_answer;
  return static_cast<uint8_t>(lines | always_set | ((control_ & answer) != 0 ? 0x80 : 0x00));
}

void JoystickBoard::write(uint16_t port, uint8_t value) {
  if (port == base_) control_ = value;  // base + 2 takes no writes
}

void JoystickBoard::set_joystick(int stick, uint8_t pressed) {
  if (stick != 0 && stick != 1) return;
  pressed_[static_cast<std::size_t>(stick)] = static_cast<uint8_t>(pressed & stick_lines);
}

}  // namespace zav::machine
