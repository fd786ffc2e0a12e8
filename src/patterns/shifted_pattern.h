// Drawing's own copy of a loaded pattern, kept in host memory: the five planes of its block
// (mask, blue, red, green, intensity) already shifted right by each of the eight pixel shifts,
// so that a draw only streams rows to the screen. It is derived from the pattern block and
// rebuilt whenever the table entry names another block or size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zav::machine {
class Bus;
}

namespace zav {

struct ShiftedPattern {
  uint16_t block = 0;  // the entry this copy was made from; 0 = nothing made yet
  uint16_t size = 0;
  // For shift s and plane p (0 mask, 1 blue ... 4 intensity): H rows of W + 1 bytes at
  // (s * 5 + p) * H * (W + 1). Byte W holds the bits shifted out of the last byte.
  std::vector<uint8_t> rows;

  std::size_t row_bytes() const { return static_cast<std::size_t>(size >> 8) + 1; }
  std::size_t plane_bytes() const { return row_bytes() * (size & 0xFF); }
  const uint8_t* plane(unsigned shift, unsigned p) const {
    return rows.data() + (shift * 5 + p) * plane_bytes();
  }
};

// Makes the copy from the block at segment `block` (5 x W x H bytes) for the size word.
void build_shifted_pattern(machine::Bus& bus, ShiftedPattern& out, uint16_t block,
                           uint16_t size);

}  // namespace zav
