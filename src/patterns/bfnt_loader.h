// Loading BFNT pattern files into the pattern table, through MS-DOS's file functions.
#pragma once

#include <cstdint>

#include "patterns/patterns.h"

namespace zav {

// Loads every pattern of the file at the NUL-terminated DOS path; N patterns or a code
// (-2 not opened, -13 bad or short data, -8 no memory, -31 table full).
int16_t load_pattern_file(Patterns& patterns, const char* path);
// 0, or -13 for a short read, a wrong magic, or sizes outside the format's limits (width 8 to
// 2040 in steps of 8, height 1 to 255, last number not below the first, W x H <= 13,107).
int16_t read_bfnt_header(Patterns& patterns, uint16_t file);
// The transparent colour (0 when no record names one), -8 or -13.
int16_t read_bfnt_extension(Patterns& patterns, uint16_t file);
// 0, or -13 for a failed or short read (the palette is then left as it was).
int16_t read_bfnt_palette(Patterns& patterns, uint16_t file);
int16_t read_bfnt_patterns(Patterns& patterns, uint16_t file, int16_t transparent);
// planes: the four colour planes of one pattern, W x H bytes each (blue, red, green,
// intensity), in conventional memory at segment:0.
int16_t store_pattern(Patterns& patterns, int16_t transparent, uint16_t planes_segment,
                      uint16_t size);
int16_t set_pattern_entry(Patterns& patterns, uint16_t index, uint16_t size, uint16_t block);

}  // namespace zav
