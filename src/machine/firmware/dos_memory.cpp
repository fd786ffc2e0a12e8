/*
 * Works out free room from the gaps between taken blocks instead of keeping a free list.
 * `allocate` inserts a new block at the index of the gap it fills, which keeps the list sorted,
 * and `next_start` and `block_end` rely on that order. `free` only erases an entry, so
 * neighbouring gaps merge by themselves.
 */
#include "machine/firmware/dos_memory.h"

#include <algorithm>

#include "machine/firmware/dos_errors.h"

namespace zav::machine {

DosMemory::DosMemory(uint16_t program_segment, uint16_t begin, uint16_t end)
    : program_segment_(program_segment),
      program_paragraphs_(static_cast<uint16_t>(begin - program_segment)),
      begin_(begin),
      end_(std::max(begin, end)) {}

uint32_t DosMemory::block_end(std::size_t index) const {
  // A block shrunk to nothing still holds its place, as its control block would.
  return blocks_[index].segment + std::max<uint32_t>(blocks_[index].paragraphs, 1);
}

uint32_t DosMemory::next_start(std::size_t index) const {
  return index + 1 < blocks_.size() ? blocks_[index + 1].segment : end_;
}

uint16_t DosMemory::largest_free() const {
  uint32_t largest = (blocks_.empty() ? end_ : blocks_.front().segment) - uint32_t{begin_};
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    // Cannot go below zero: a block is born with at least one paragraph and `resize` stops at the
    // next start.
    largest = std::max(largest, next_start(i) - block_end(i));
  }
  return static_cast<uint16_t>(largest);
}

bool DosMemory::allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  // A gap is found before block `i` (or after the last one) that holds the request.
  uint32_t from = begin_;
  for (std::size_t i = 0; i <= blocks_.size(); ++i) {
    const uint32_t to = i < blocks_.size() ? blocks_[i].segment : end_;
    // A request for 0 paragraphs fits no gap, so it falls through to the refusal with `largest`
    // filled in.
    if (paragraphs != 0 && to - from >= paragraphs) {
      segment = static_cast<uint16_t>(from);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i),
                     Block{segment, paragraphs});
      return true;
    }
    if (i < blocks_.size()) from = block_end(i);
  }
  largest = largest_free();
  return false;
}

bool DosMemory::free(uint16_t segment) {
  const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                               [&](const Block& b) { return b.segment == segment; });
  if (it == blocks_.end()) return false;
  blocks_.erase(it);
  return true;
}

uint16_t DosMemory::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  if (segment == program_segment_) {
    // The recorded size stays as it was, so a shrunk program block may later grow back to it.
    if (paragraphs <= program_paragraphs_) return 0;
    largest = program_paragraphs_;
    return dos_error::insufficient_memory;
  }
  const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                               [&](const Block& b) { return b.segment == segment; });
  if (it == blocks_.end()) return dos_error::invalid_block;
  // Counts the block's own paragraphs too: a block at 2000h with the next at 2100h can be at most
  // 100h long.
  const uint32_t most = next_start(static_cast<std::size_t>(it - blocks_.begin())) - segment;
  if (paragraphs > most) {
    largest = static_cast<uint16_t>(most);
    return dos_error::insufficient_memory;
  }
  it->paragraphs = paragraphs;
  return 0;
}

}  // namespace zav::machine
