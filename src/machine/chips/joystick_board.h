// A joystick board at base port E3E0h, E5E0h or E7E0h. A write to the base port latches a
// control byte; a read of the base port gives stick 1's lines, of base + 2 stick 2's (bits 0-5,
// active low, bit 6 set), with bit 7 answering control bit 6 (base) or bit 7 (base + 2).
// Not modelled: analogue sticks and any timing of the board's lines.
#pragma once

#include <array>
#include <cstdint>

namespace zav::machine {

class JoystickBoard {
 public:
  explicit JoystickBoard(uint16_t base) : base_(base) {}
  uint16_t base() const { return base_; }
  bool decodes(uint16_t port) const { return port == base_ || port == base_ + 2; }
  uint8_t read(uint16_t port) const;
  void write(uint16_t port, uint8_t value);
  void set_joystick(int stick, uint8_t pressed);

 private:
  uint16_t base_;
  uint8_t control_ = 0;
  std::array<uint8_t, 2> pressed_{};
};

}  // namespace zav::machine
