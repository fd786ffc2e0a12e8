// Masked drawing through the graphic charger in read-modify-write mode: a pass with the mask
// and all tiles 00h clears the pattern's pixels in every plane, then one pass per colour plane,
// with only that plane enabled and its tile FFh, sets the plane's bits. Every pass writes the
// pattern's rows, shifted to the pixel position, through the blue plane's window. Inside the
// window the passes and their port writes go to the bus as one batch.
#include "patterns/pattern_drawing.h"

#include <array>
#include <span>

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

// The port writes before each pass, and the charger off after the last.
using machine::PortWrite;
constexpr PortWrite mask_outs[] = {{hw::charger_mode, rmw_all_planes},
                                   {hw::charger_tile, 0x00},
                                   {hw::charger_tile, 0x00},
                                   {hw::charger_tile, 0x00},
                                   {hw::charger_tile, 0x00}};
constexpr PortWrite blue_outs[] = {{hw::charger_mode, rmw_blue_only},
                                   {hw::charger_tile, 0xFF},
                                   {hw::charger_tile, 0xFF},
                                   {hw::charger_tile, 0xFF},
                                   {hw::charger_tile, 0xFF}};
constexpr PortWrite red_outs[] = {{hw::charger_mode, rmw_red_only}};
constexpr PortWrite green_outs[] = {{hw::charger_mode, rmw_green_only}};
constexpr PortWrite intensity_outs[] = {{hw::charger_mode, rmw_intensity_only}};
constexpr PortWrite off_outs[] = {{hw::charger_mode, hw::charger_off}};
constexpr std::span<const PortWrite> pass_outs[] = {mask_outs, blue_outs, red_outs, green_outs,
                                                    intensity_outs};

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
  // In speed-up mode the green and intensity passes are left out.
  const unsigned passes = patterns.speedup ? 3 : 5;
  // The five passes cover the same bytes: whether they need clipping is decided once.
  if (inside_window(offset, width, rows)) {
    const machine::RowBox box{hw::blue_plane, static_cast<uint16_t>(offset), width, rows, stride,
                              line_bytes};
    const auto pass = [&](unsigned p) { return machine::RowPass{pass_outs[p], copy.plane(shift, p)}; };
    const machine::RowPass off{off_outs, nullptr};
    if (patterns.speedup) {
      const std::array<machine::RowPass, 4> batch = {pass(0), pass(1), pass(2), off};
      m.write_passes(box, batch);
    } else {
      const std::array<machine::RowPass, 6> batch = {pass(0), pass(1), pass(2),
                                                     pass(3), pass(4), off};
      m.write_passes(box, batch);
    }
    return;
  }
  for (unsigned p = 0; p < passes; ++p) {
    for (const PortWrite& o : pass_outs[p]) m.out(o.port, o.value);
    write_window_rows(m, hw::blue_plane, offset, copy.plane(shift, p), width, rows, stride);
  }
  m.out(hw::charger_mode, hw::charger_off);
}

void set_speedup_mode(Patterns& patterns, bool on) { patterns.speedup = on; }

}  // namespace zav
