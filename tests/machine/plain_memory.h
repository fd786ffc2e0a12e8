// A plain megabyte for the firmware to run on in a test, without the rest of the machine: every
// address is RAM, and the test can see which bytes were written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/memory.h"

namespace zav::machine::test {

class PlainMemory final : public Memory {
 public:
  static constexpr uint32_t size = 0x100000;

  explicit PlainMemory(uint8_t fill = 0) : bytes_(size, fill), written_(size, false) {}

  static uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & (size - 1);
  }
  uint8_t read8(uint16_t segment, uint16_t offset) override {
    return bytes_[linear(segment, offset)];
  }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) override {
    bytes_[linear(segment, offset)] = value;
    written_[linear(segment, offset)] = true;
  }
  void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = read8(segment, static_cast<uint16_t>(offset + i));
    }
  }
  void write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> data) override {
    for (std::size_t i = 0; i < data.size(); ++i) {
      write8(segment, static_cast<uint16_t>(offset + i), data[i]);
    }
  }

  // The linear addresses written so far, in order of address.
  std::vector<uint32_t> written() const {
    std::vector<uint32_t> at;
    for (uint32_t a = 0; a < size; ++a) {
      if (written_[a]) at.push_back(a);
    }
    return at;
  }
  void forget_writes() { written_.assign(size, false); }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<bool> written_;
};

}  // namespace zav::machine::test
