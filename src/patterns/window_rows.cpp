/*
 * Both functions send a rectangle that lies wholly inside the window to the bus in one call.
 * Otherwise they share one clipping template, which passes each row's surviving span to a callback
 * that issues a one-row call. No state is kept between calls.
 */
#include "patterns/window_rows.h"

#include <algorithm>

#include "machine/bus.h"

namespace zav {

namespace {

// Calls put(row, first byte, bytes, window offset) for the part of each row inside the window.
template <typename Put>
void for_each_clipped_row(int32_t offset, std::size_t width, std::size_t rows, Put put) {
  for (std::size_t r = 0; r < rows; ++r) {
    const int64_t start = int64_t{offset} + int64_t{line_bytes} * static_cast<int64_t>(r);
    if (start >= window_bytes) break;  // every later row lies further out
    const int64_t end = start + static_cast<int64_t>(width);
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(end, window_bytes);
    // A row wholly before the window is skipped, not the end of the loop, since later rows may
    // reach in. With offset -3 and width 10, row 0 spans -3 to 7, so 3 bytes are skipped and 7
    // land at 0.
    if (from >= to) continue;
    put(r, static_cast<std::size_t>(from - start), static_cast<std::size_t>(to - from),
        static_cast<uint16_t>(from));
  }
}

}  // namespace

void write_window_rows(machine::Bus& bus, uint16_t segment, int32_t offset,
                       const uint8_t* src, std::size_t width, std::size_t rows,
                       std::size_t src_stride) {
  // Zero rows must leave here, because inside_window subtracts 1 from the unsigned count.
  if (width == 0 || rows == 0) return;
  if (inside_window(offset, width, rows)) {
    bus.write_rows(segment, static_cast<uint16_t>(offset), src, width, rows, src_stride,
                       line_bytes);
    return;
  }
  for_each_clipped_row(offset, width, rows,
                       [&](std::size_t r, std::size_t skip, std::size_t count, uint16_t at) {
                         // The source advances by the bytes cut on the left, keeping the remaining
                         // columns in place.
                         bus.write_rows(segment, at, src + r * src_stride + skip, count, 1,
                                            src_stride, line_bytes);
                       });
}

void fill_window_rows(machine::Bus& bus, uint16_t segment, int32_t offset, uint8_t value,
                      std::size_t width, std::size_t rows) {
  if (width == 0 || rows == 0) return;
  if (inside_window(offset, width, rows)) {
    bus.fill_rows(segment, static_cast<uint16_t>(offset), value, width, rows, line_bytes);
    return;
  }
  for_each_clipped_row(offset, width, rows,
                       [&](std::size_t, std::size_t, std::size_t count, uint16_t at) {
                         bus.fill_rows(segment, at, value, count, 1, line_bytes);
                       });
}

}  // namespace zav
