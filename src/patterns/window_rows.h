// Writing rows of bytes into one 32 KB plane window, 80 bytes a line. Offsets are counted
// from the window's start and may lie anywhere: whatever falls before offset 0 or at 32,768
// and beyond is left out, so a picture that hangs over the window's ends never reaches past it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zav::machine {
class Bus;
}

namespace zav {

constexpr int32_t window_bytes = 32768;
constexpr int32_t line_bytes = 80;

// True when rows x width bytes from offset, 80 apart, all lie inside the window (rows >= 1).
inline bool inside_window(int32_t offset, std::size_t width, std::size_t rows) {
  const int64_t end = int64_t{offset} + int64_t{line_bytes} * static_cast<int64_t>(rows - 1) +
                      static_cast<int64_t>(width);
  return offset >= 0 && end <= window_bytes;
}

// rows x width bytes from src (src_stride apart) at offset + 80 * r of the window at segment.
void write_window_rows(machine::Bus& bus, uint16_t segment, int32_t offset,
                       const uint8_t* src, std::size_t width, std::size_t rows,
                       std::size_t src_stride);
// The same with every byte equal to value.
void fill_window_rows(machine::Bus& bus, uint16_t segment, int32_t offset, uint8_t value,
                      std::size_t width, std::size_t rows);

}  // namespace zav
