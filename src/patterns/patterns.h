// The program's patterns: the pattern table that loading fills and drawing reads, the header
// record of the file being loaded, and the drawing mode. One Patterns per run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "patterns/shifted_pattern.h"
#include "pc98/pc98.h"

namespace zav {

constexpr int16_t file_not_found = -2;
constexpr int16_t bad_data = -13;
constexpr int16_t no_table_entry = -31;
constexpr int pattern_table_size = 512;

struct PatternTable {
  std::array<uint16_t, pattern_table_size> block{};  // segment of each PatternBlock
  std::array<uint16_t, pattern_table_size> size{};   // W << 8 | H; 0 = empty entry
  uint16_t next_index = 0;
};

struct BfntHeader {
  std::array<uint8_t, 5> magic{};
  uint8_t attributes = 0;
  uint16_t dot_width = 0;
  uint16_t dot_height = 0;
  uint16_t first_number = 0;
  uint16_t last_number = 0;
  uint16_t extension_size = 0;
  uint16_t first_record_size = 0;
};

struct Patterns {
  explicit Patterns(Pc98& p) : pc98(p) {}

  Pc98& pc98;
  PatternTable table;
  BfntHeader header;
  bool speedup = false;
  // Drawing's own shifted copies of the loaded patterns, one per table entry, made at the
  // entry's first draw (see shifted_pattern.h).
  std::vector<ShiftedPattern> shifted = std::vector<ShiftedPattern>(pattern_table_size);
};

}  // namespace zav
