// The memory arena: temporary blocks stacked upward from its base, persistent blocks carved
// downward from its end, each behind a header paragraph in machine memory:
//   word 0  state: 1 in use, 0 free
//   word 2  segment of the next header above (arena_end for the topmost block)
#include "base/memory_blocks.h"

#include "base/dos_calls.h"
#include "machine/bus.h"

namespace zav {

namespace {

constexpr uint16_t block_in_use = 1;
constexpr uint16_t block_is_free = 0;

uint16_t block_state(machine::Bus& m, uint16_t header) { return m.read16(header, 0); }
uint16_t block_next(machine::Bus& m, uint16_t header) { return m.read16(header, 2); }
void write_header(machine::Bus& m, uint16_t header, uint16_t state, uint16_t next) {
  m.write16(header, 0, state);
  m.write16(header, 2, next);
}
void set_next(machine::Bus& m, uint16_t header, uint16_t next) { m.write16(header, 2, next); }

uint32_t paragraphs_for(uint16_t bytes) { return (uint32_t{bytes} + 15) / 16; }

// A header's next segment can be trusted only if it moves upward and stays in the arena;
// anything else ends a walk rather than sending it round in circles.
bool sane_next(const MemoryArena& arena, uint16_t header, uint16_t next) {
  return next > header && next <= arena.arena_end;
}

// The lowest free block at or above `from`, or 0.
uint16_t lowest_free_from(machine::Bus& m, const MemoryArena& arena, uint16_t from) {
  for (uint16_t b = from; b < arena.arena_end;) {
    const uint16_t next = block_next(m, b);
    if (block_state(m, b) == block_is_free) return b;
    if (!sane_next(arena, b, next)) break;
    b = next;
  }
  return 0;
}

// True when `header` is one of the chain's headers (walked from block_bottom).
bool is_block_header(machine::Bus& m, const MemoryArena& arena, uint16_t header) {
  for (uint16_t b = arena.block_bottom; b < arena.arena_end;) {
    if (b == header) return true;
    if (b > header) return false;
    const uint16_t next = block_next(m, b);
    if (!sane_next(arena, b, next)) return false;
    b = next;
  }
  return false;
}

bool ensure_arena(machine::Bus& m, MemoryArena& arena) {
  return arena.arena_base != 0 || arena_create(m, arena);
}

}  // namespace

bool arena_create(machine::Bus& m, MemoryArena& arena) {
  // Never granted: DOS answers with its largest free block.
  const dos::Allocation probe = dos::allocate_memory(m, 0xFFFF);
  const uint16_t largest = probe.ok ? 0 : probe.largest;
  if (largest == 0) return false;

  const dos::Allocation block = dos::allocate_memory(m, largest);
  if (!block.ok || block.segment == 0) return false;

  const uint32_t end = uint32_t{block.segment} + largest;
  arena.arena_base = block.segment;
  arena.temp_top = block.segment;
  arena.arena_end = static_cast<uint16_t>(end > 0xFFFF ? 0xFFFF : end);
  arena.block_bottom = arena.arena_end;
  arena.first_free = 0;
  return true;
}

int32_t temp_alloc(machine::Bus& m, MemoryArena& arena, uint16_t bytes) {
  if (!ensure_arena(m, arena)) return out_of_memory;
  const uint32_t top = uint32_t{arena.temp_top} + paragraphs_for(bytes);
  if (top > 0xFFFF || top > arena.block_bottom) return out_of_memory;
  const uint16_t segment = arena.temp_top;
  arena.temp_top = static_cast<uint16_t>(top);
  return segment;
}

void temp_release(MemoryArena& arena, uint16_t segment) { arena.temp_top = segment; }

uint16_t block_alloc(machine::Bus& m, MemoryArena& arena, uint16_t bytes) {
  return block_alloc_paragraphs(m, arena, static_cast<uint16_t>(paragraphs_for(bytes)));
}

uint16_t block_alloc_paragraphs(machine::Bus& m, MemoryArena& arena, uint16_t paragraphs) {
  if (!ensure_arena(m, arena)) return 0;
  if (paragraphs == 0) return 0;
  const uint32_t need = uint32_t{paragraphs} + 1;  // the header paragraph

  // First fit among the free blocks, from the lowest one upward.
  if (arena.first_free != 0) {
    for (uint16_t b = arena.first_free; b < arena.arena_end;) {
      const uint16_t next = block_next(m, b);
      if (!sane_next(arena, b, next)) break;
      if (block_state(m, b) == block_is_free && b + need <= next) {
        const uint32_t rest = next - (b + need);
        if (rest <= 1) {
          // A spare paragraph could hold only a header: hand the block out whole.
          write_header(m, b, block_in_use, next);
          if (b == arena.first_free) arena.first_free = lowest_free_from(m, arena, next);
        } else {
          const auto split = static_cast<uint16_t>(b + need);
          write_header(m, b, block_in_use, split);
          write_header(m, split, block_is_free, next);
          if (b == arena.first_free) arena.first_free = split;
        }
        return static_cast<uint16_t>(b + 1);
      }
      b = next;
    }
  }

  // Carve a new block below the persistent ones.
  if (uint32_t{arena.block_bottom} < need || arena.block_bottom - need < arena.temp_top) return 0;
  const auto header = static_cast<uint16_t>(arena.block_bottom - need);
  write_header(m, header, block_in_use, arena.block_bottom);
  arena.block_bottom = header;
  return static_cast<uint16_t>(header + 1);
}

bool block_free(machine::Bus& m, MemoryArena& arena, uint16_t segment) {
  const auto h = static_cast<uint16_t>(segment - 1);
  if (segment == 0 || h < arena.block_bottom || h >= arena.arena_end) return false;
  // Only a header of the chain counts: a segment inside some block's data might hold a 1
  // where a state word would be.
  if (!is_block_header(m, arena, h) || block_state(m, h) != block_in_use) return false;

  const uint16_t upper = block_next(m, h);
  if (!sane_next(arena, h, upper)) return false;  // a damaged chain: change nothing
  if (h == arena.block_bottom) {
    // The lowest block: the persistent span shrinks, past a free block above it as well.
    if (upper != arena.arena_end && block_state(m, upper) == block_is_free) {
      const uint16_t above = block_next(m, upper);
      if (!sane_next(arena, upper, above)) return false;
      arena.block_bottom = above;
      arena.first_free = lowest_free_from(m, arena, arena.block_bottom);
    } else {
      arena.block_bottom = upper;
    }
    return true;
  }

  m.write16(h, 0, block_is_free);
  if (arena.first_free == 0) {
    arena.first_free = h;  // the only free block: nothing to merge with
    return true;
  }
  if (h < arena.first_free) arena.first_free = h;
  // Merge every free block with a free upper neighbour, from the lowest free block up to
  // h's upper neighbour: that joins h with free blocks directly below and above it.
  for (uint16_t b = arena.first_free; b < arena.arena_end && b <= upper;) {
    const uint16_t next = block_next(m, b);
    if (!sane_next(arena, b, next)) break;
    if (block_state(m, b) == block_is_free && next < arena.arena_end &&
        block_state(m, next) == block_is_free) {
      const uint16_t beyond = block_next(m, next);
      if (!sane_next(arena, next, beyond)) break;
      set_next(m, b, beyond);
      continue;  // b may take in its new neighbour too
    }
    b = next;
  }
  return true;
}

}  // namespace zav
