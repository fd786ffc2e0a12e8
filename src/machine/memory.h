// The memory that the firmware reads and writes: bytes by segment and offset, as the address
// space decodes them (so a write into a plane window passes through the graphic charger), and
// nothing else of the machine. A test gives the firmware a plain memory of its own.
#pragma once

#include <cstdint>
#include <span>

namespace zav::machine {

class Memory {
 public:
  virtual uint8_t read8(uint16_t segment, uint16_t offset) = 0;
  virtual void write8(uint16_t segment, uint16_t offset, uint8_t value) = 0;
  // The same as that many byte accesses at offset, offset + 1, ... (the offset wraps within
  // the segment).
  virtual void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) = 0;
  virtual void write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> data) = 0;

  // Little endian, two byte accesses.
  uint16_t read16(uint16_t segment, uint16_t offset) {
    const uint8_t low = read8(segment, offset);
    return static_cast<uint16_t>(low | read8(segment, static_cast<uint16_t>(offset + 1)) << 8);
  }
  void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    write8(segment, offset, static_cast<uint8_t>(value));
    write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }

 protected:
  Memory() = default;
  ~Memory() = default;
  Memory(const Memory&) = default;
  Memory& operator=(const Memory&) = default;
};

}  // namespace zav::machine
