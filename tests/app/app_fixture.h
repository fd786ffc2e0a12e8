// Pattern files written for a test into a directory of its own, a machine with that directory
// as drive A:, and a reading of the machine's trace as the services that made it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/temp_folder.h"

namespace zav::testing {

// A BFNT file of `count` square patterns of `size` pixels, pattern k in the one colour
// fixture_colour(first_index + k), with colour 0 transparent.
std::vector<uint8_t> bfnt_file(int size, int count, int first_index);

// The colour of each pattern in the test set: digit d in colour 2 + d, the erase block in
// colour 0, every other pattern in 12 to 15.
int fixture_colour(int index);
// The digit shown by a pixel of colour 2..11 in the default palette; -1 for anything else.
int digit_of_pixel(uint32_t rgb);

enum class SetFault {
  none,
  missing_first_file,  // no zav16.bft
  truncated_file,      // zav48.bft ends inside its third pattern
  no_erase_block,      // zav64.bft holds 11 patterns: entries 0 to 39 only
};

// The five files of the real split: 17 of 16 x 16, 4 each of 24, 32 and 48, 12 of 64 x 64.
void write_pattern_set(const std::filesystem::path& dir, SetFault fault = SetFault::none);

machine::MachineOptions options_with_drive(const std::filesystem::path& dir);

// The trace read as the services that produced it, one name per run of events from the same
// service (see app_fixture.cpp for the names).
std::vector<std::string> service_names(const std::vector<machine::TraceEvent>& trace);

}  // namespace zav::testing
