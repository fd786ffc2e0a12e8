// Opaque, byte-aligned copies of a pattern's colour planes, and box fills through the graphic
// charger.
#include "patterns/block_fills.h"

#include <algorithm>
#include <cstddef>

#include "base/hardware.h"
#include "machine/bus.h"
#include "patterns/pattern_drawing.h"
#include "patterns/window_rows.h"

namespace zav {

namespace {

constexpr int16_t last_column = 79;

}  // namespace

void draw_pattern_opaque(Patterns& patterns, int16_t x, int16_t y, uint16_t index) {
  if (index >= pattern_table_size || patterns.table.size[index] == 0) return;
  // The unshifted colour planes of the drawing copy are those of the block, behind its mask.
  const ShiftedPattern& copy = shifted_copy(patterns, index);
  const std::size_t stride = copy.row_bytes();
  const std::size_t h = copy.size & 0xFF;
  // x / 8 rounds down, so a picture left of column 0 reaches into the line above as one right
  // of column 79 reaches into the line below; what falls outside the windows is left out.
  const int32_t offset = line_bytes * int32_t{y} + (int32_t{x} >> 3);
  for (std::size_t p = 0; p < 4; ++p) {
    write_window_rows(patterns.pc98.bus, hw::plane_segments[p], offset, copy.plane(0, p + 1),
                      stride - 1, h, stride);
  }
}

void set_fill_color(Pc98& pc98, uint8_t mode, uint8_t color) {
  hw::switch_charger_on(pc98.bus, mode, hw::colour_tiles(color),
                        hw::ChargerMasking::mode_and_tiles);
}

void fill_box(Pc98& pc98, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const GraphicsClip& clip = pc98.graphics_clip;
  const int32_t first = std::max<int32_t>(int32_t{y1} - clip.clip_top, 0);
  const int32_t last = std::min<int32_t>(int32_t{y2} - clip.clip_top, clip.clip_bottom_offset);
  const int32_t left = std::max<int16_t>(x1, 0);
  const int32_t right = std::min<int16_t>(x2, last_column);
  if (last < first || right < left) return;

  // Line `first` of the clip rectangle, as an offset of the blue plane's window.
  const int32_t top = (int32_t{clip.clip_top_segment} - hw::blue_plane) * 16 + line_bytes * first;
  fill_window_rows(pc98.bus, hw::blue_plane, top + left, 0xFF,
                   static_cast<std::size_t>(right - left + 1),
                   static_cast<std::size_t>(last - first + 1));
}

void end_fill(Pc98& pc98) { pc98.bus.out(hw::charger_mode, hw::charger_off); }

}  // namespace zav
