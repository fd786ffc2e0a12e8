// A sound board whose chip has the AY-3-8910 register layout: port 188h selects a register
// (read: status, bit 7 = busy), port 18Ah reads and writes it. Register 07h sets the I/O
// direction of ports A and B, 0Fh (port B) bit 6 selects the joystick that 0Eh (port A) shows:
// bits 0-5 up, down, left, right, trigger 1, trigger 2, active low, bits 6-7 read 1.
// Status (188h read): bit 7 busy, never set unless a test makes the chip stick; the timer flags
// are always 0. Not modelled: sound itself, the FM registers (10h up: writes are dropped, reads
// give FFh), timers and interrupts. Port B read as an input (07h bit 7 = 0) gives FFh.
#pragma once

#include <array>
#include <cstdint>

namespace zav::machine {

class SoundBoard {
 public:
  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);
  void set_joystick(int stick, uint8_t pressed);  // 1 = pressed, bits 0-5
  // Test hook: the busy bit stays set (a stuck or dead chip).
  void set_stuck_busy(bool stuck) { stuck_busy_ = stuck; }
  uint8_t reg(uint8_t index) const { return regs_[index & 15]; }
  // Reads of the status port so far, for tests that count busy waits and probes.
  uint32_t status_reads() const { return status_reads_; }

 private:
  std::array<uint8_t, 16> regs_{0, 0, 0, 0, 0, 0, 0, 0xBF, 0, 0, 0, 0, 0, 0, 0xFF, 0};
  uint8_t selected_ = 0;
  std::array<uint8_t, 2> pressed_{};
  bool stuck_busy_ = false;
  uint32_t status_reads_ = 0;
};

}  // namespace zav::machine
