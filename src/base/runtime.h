// The few C library services the program uses, as a DOS C runtime gives them: where the
// program's image lies, a line written to standard output, the calendar time as seconds since
// 1970-01-01, and its break-down into local time. There is no time zone: the DOS clock's local
// time counts as UTC, so the two conversions are exact inverses.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/bus.h"

namespace zav {

struct LocalTime {
  int16_t year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
  int16_t hour = 0, minute = 0, second = 0;
  bool operator==(const LocalTime&) const = default;
};

// The segment of the program's image, from its prefix (MS-DOS function 62h): what the C
// runtime's start finds out once, before main.
uint16_t find_program_image(machine::Bus& bus);
// The text, then a line end, to standard output (MS-DOS function 40h on handle 1), through the
// line buffer in the program's image.
void write_line(machine::Bus& bus, uint16_t image_segment, std::string_view text);
// Seconds since 1970-01-01 00:00:00 from the DOS date (2Ah) and time (2Ch).
uint32_t calendar_time(machine::Bus& bus);
LocalTime local_time(uint32_t seconds);
uint32_t seconds_since_1970(const LocalTime& time);

}  // namespace zav
