// The conventional memory that MS-DOS hands out (functions 48h, 49h, 4Ah): the paragraphs from
// `begin` up to `end`. The blocks taken are listed here, sorted by segment, rather than in
// memory control blocks, so that nothing the program writes can upset the list. First fit,
// lowest address first.
//
// The program's own block (its prefix and image, from the PSP segment up to `begin`) can be
// shrunk with 4Ah but not grown; shrinking it gives nothing back to the pool.
// Not modelled: memory control blocks in memory, allocation strategies (58h), upper memory.
#pragma once

#include <cstdint>
#include <vector>

namespace zav::machine {

class DosMemory {
 public:
  DosMemory(uint16_t program_segment, uint16_t begin, uint16_t end);

  // 48h. False when refused; `largest` then holds the largest block that could be had.
  bool allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
  bool free(uint16_t segment);  // 49h; false for a segment that is no block
  // 4Ah. 0 on success, else the DOS error (09h no such block, 08h too little room; `largest`
  // then holds the most the block could grow to).
  uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
  uint16_t largest_free() const;

 private:
  struct Block {
    uint16_t segment;
    uint16_t paragraphs;
  };
  uint32_t block_end(std::size_t index) const;   // first paragraph behind block `index`
  uint32_t next_start(std::size_t index) const;  // where the next block (or the pool) begins

  uint16_t program_segment_;
  uint16_t program_paragraphs_;
  uint16_t begin_;
  uint16_t end_;
  std::vector<Block> blocks_;
};

}  // namespace zav::machine
