// The program's memory arena: all of the DOS memory that is free at its first use, handed out
// in 16-byte paragraphs. Temporary blocks come from the low end and go back like a stack;
// persistent blocks come from the high end, each behind a one-paragraph header (state word,
// next-block segment word), in a chain that is first-fit searched from the lowest free block.
#pragma once

#include <cstdint>

namespace zav::machine {
class Bus;
}

namespace zav {

struct MemoryArena {
  uint16_t arena_base = 0;    // 0 while there is no arena yet
  uint16_t arena_end = 0;
  uint16_t temp_top = 0;
  uint16_t block_bottom = 0;
  uint16_t first_free = 0;
};

constexpr int16_t out_of_memory = -8;

// Segment of a temporary block of at least `bytes` bytes, or -8.
int32_t temp_alloc(machine::Bus& bus, MemoryArena& arena, uint16_t bytes);
void temp_release(MemoryArena& arena, uint16_t segment);
// Segment of the data of a persistent block, or 0.
uint16_t block_alloc(machine::Bus& bus, MemoryArena& arena, uint16_t bytes);
uint16_t block_alloc_paragraphs(machine::Bus& bus, MemoryArena& arena,
                                uint16_t paragraphs);
// True when the block was given back; false when refused (nothing changes then).
bool block_free(machine::Bus& bus, MemoryArena& arena, uint16_t segment);
bool arena_create(machine::Bus& bus, MemoryArena& arena);

}  // namespace zav
