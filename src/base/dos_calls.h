// The MS-DOS calls the program makes, one named function each: interrupt 21h (files, memory,
// vectors, keyboard buffer, date and time, the prefix), 29h (fast console output) and DCh (the
// console's cursor). Buffers are far pointers into the machine's memory.
#pragma once

#include <cstdint>

#include "machine/bus.h"

namespace zav::dos {

// What a call gave back: AX, or the DOS error code when it failed (carry set).
struct Result {
  bool ok;
  uint16_t value;
};

// 62h: the program's prefix segment.
uint16_t program_prefix(machine::Bus& bus);
// 3Dh, read access: the handle of the file named by the NUL-terminated path at segment:offset.
Result open_file(machine::Bus& bus, uint16_t segment, uint16_t offset);
// 3Fh: bytes read into segment:offset.
Result read_file(machine::Bus& bus, uint16_t handle, uint16_t segment, uint16_t offset,
                 uint16_t count);
// 40h: bytes written from segment:offset.
Result write_file(machine::Bus& bus, uint16_t handle, uint16_t segment, uint16_t offset,
                  uint16_t count);
// 3Eh; its result is of no use to the program.
void close_file(machine::Bus& bus, uint16_t handle);

// 48h: the segment of a block of that many paragraphs; when refused, the largest block there is.
struct Allocation {
  bool ok;
  uint16_t segment;
  uint16_t largest;  // paragraphs, when !ok
};
Allocation allocate_memory(machine::Bus& bus, uint16_t paragraphs);

// 25h: interrupt vector `number` to segment:offset.
void set_vector(machine::Bus& bus, uint8_t number, uint16_t segment, uint16_t offset);
// 0Ch with no input function after it: empties the keyboard buffer.
void flush_keyboard(machine::Bus& bus);

struct Date {
  uint16_t year;
  uint8_t month, day;
  bool operator==(const Date&) const = default;
};
struct Time {
  uint8_t hour, minute, second;
};
Date get_date(machine::Bus& bus);  // 2Ah
Time get_time(machine::Bus& bus);  // 2Ch

// Interrupt 29h: one character to the console, escape sequences included.
void fast_console_out(machine::Bus& bus, char c);
// Interrupt DCh, CL = 10h, AH = 03h: the console's cursor to a line and column.
void set_console_cursor(machine::Bus& bus, uint8_t line, uint8_t column);

}  // namespace zav::dos
