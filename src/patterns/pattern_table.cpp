// Entering patterns into the pattern table: each in one persistent block, the mask first and
// then the four colour planes, the order in which drawing passes over them.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "base/memory_blocks.h"
#include "machine/bus.h"
#include "patterns/bfnt_loader.h"

namespace zav {

int16_t set_pattern_entry(Patterns& patterns, uint16_t index, uint16_t size, uint16_t block) {
  if (index >= pattern_table_size) return no_table_entry;
  PatternTable& table = patterns.table;
  if (index >= table.next_index) {
    table.next_index = static_cast<uint16_t>(index + 1);
  } else if (table.size[index] != 0) {
    block_free(patterns.pc98.bus, patterns.pc98.arena, table.block[index]);
  }
  table.size[index] = size;
  table.block[index] = block;
  patterns.shifted[index] = {};  // drawing's shifted copy was of the old block
  return 0;
}

int16_t store_pattern(Patterns& patterns, int16_t transparent, uint16_t planes_segment,
                      uint16_t size) {
  machine::Bus& m = patterns.pc98.bus;
  const std::size_t plane = static_cast<std::size_t>(size >> 8) * (size & 0xFF);
  if (plane == 0 || 5 * plane > 0xFFFF) return out_of_memory;  // no block of that size exists

  const uint16_t block = block_alloc(m, patterns.pc98.arena, static_cast<uint16_t>(5 * plane));
  if (block == 0) return out_of_memory;
  const uint16_t index = patterns.table.next_index;
  if (const int16_t code = set_pattern_entry(patterns, index, size, block); code < 0) {
    block_free(m, patterns.pc98.arena, block);  // the table is full: keep no unused block
    return code;
  }

  std::vector<uint8_t> data(5 * plane);
  uint8_t* mask = data.data();
  uint8_t* colours = data.data() + plane;
  m.read_block(planes_segment, 0, std::span<uint8_t>(colours, 4 * plane));

  // A mask bit is set where the pixel's colour differs from the transparent colour.
  std::array<uint8_t, 4> tile{};
  for (unsigned k = 0; k < 4; ++k) tile[k] = (transparent >> k) & 1 ? 0xFF : 0x00;
  for (std::size_t i = 0; i < plane; ++i) {
    uint8_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) bits |= colours[k * plane + i] ^ tile[k];
    mask[i] = bits;
  }
  // Transparent pixels read colour 0 in every plane.
  if ((transparent & 0x0F) != 0) {
    for (std::size_t k = 0; k < 4; ++k) {
      for (std::size_t i = 0; i < plane; ++i) colours[k * plane + i] &= mask[i];
    }
  }
  m.write_block(block, 0, data);
  return static_cast<int16_t>(index);
}

}  // namespace zav
