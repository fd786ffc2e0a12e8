// Masked drawing through the graphic charger in read-modify-write mode: a pass with the mask
// and all tiles 00h clears the pattern's pixels in every plane, then one pass per colour plane,
// with only that plane enabled and its tile FFh, sets the plane's bits. Every pass writes the
// pattern's rows, shifted to the pixel position, through the blue plane's window.
#include "patterns/pattern_drawing.h"

#include "base/hardware.h"
#include "machine/bus.h"
#include "patterns/window_rows.h"

namespace zav {

namespace {

constexpr uint8_t rmw_all_planes = hw::charger_rmw_mode(hw::all_plane_bits);
constexpr uint8_t rmw_blue_only = hw::charger_rmw_mode(hw::blue_bit);
constexpr uint8_t rmw_red_only = hw::charger_rmw_mode(hw::red_bit);
constexpr uint8_t rmw_green_only = hw::charger_rmw_mode(hw::green_bit);
constexpr uint8_t rmw_intensity_only = hw::charger_rmw_mode(hw::intensity_bit);

}  // namespace

const ShiftedPattern& shifted_copy(Patterns& patterns, uint16_t index) {
  ShiftedPattern& copy = patterns.shifted[index];
  const uint16_t block = patterns.table.block[index];
  const uint16_t size = patterns.table.size[index];
  if (copy.block != block || copy.size != size) {
    build_shifted_pattern(patterns.pc98.bus, copy, block, size);
  }
  return copy;
}

void draw_pattern(Patterns& patterns, uint16_t x, uint16_t y, uint16_t index) {
  if (index >= pattern_table_size || patterns.table.size[index] == 0) return;
  const ShiftedPattern& copy = shifted_copy(patterns, index);
  machine::Bus& m = patterns.pc98.bus;

  const unsigned shift = x % 8;
  const int32_t offset = line_bytes * int32_t{y} + x / 8;
  const std::size_t rows = copy.size & 0xFF;
  const std::size_t stride = copy.row_bytes();
  // Unshifted, the extra byte of a row is 00h, which changes nothing in this mode.
  const std::size_t width = shift == 0 ? stride - 1 : stride;
  // The five passes cover the same bytes: whether they need clipping is decided once.
  const bool inside = inside_window(offset, width, rows);
  const auto pass = [&](unsigned plane) {
    const uint8_t* src = copy.plane(shift, plane);
    if (inside) {
      m.write_rows(hw::blue_plane, static_cast<uint16_t>(offset), src, width, rows, stride,
                   line_bytes);
    } else {
      write_window_rows(m, hw::blue_plane, offset, src, width, rows, stride);
    }
  };

  hw::switch_charger_on(m, rmw_all_planes, hw::same_tiles(0x00), hw::ChargerMasking::none);
  pass(0);
  m.out(hw::charger_mode, rmw_blue_only);
  hw::write_tiles(m, 0xFF);
  pass(1);
  m.out(hw::charger_mode, rmw_red_only);
  pass(2);
  if (!patterns.speedup) {
    m.out(hw::charger_mode, rmw_green_only);
    pass(3);
    m.out(hw::charger_mode, rmw_intensity_only);
    pass(4);
  }
  m.out(hw::charger_mode, hw::charger_off);
}

void set_speedup_mode(Patterns& patterns, bool on) { patterns.speedup = on; }

}  // namespace zav
