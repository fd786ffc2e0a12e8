// The graphic charger (GRCG): ports 7Ch (mode, write) and 7Eh (tiles, write).
//
// Mode byte: bit 7 = charger on; bit 6 = read-modify-write (1) or tile mode (0); bits 0-3 =
// leave the blue, red, green, intensity plane out (1 = plane skipped). Bits 4-5 do nothing.
// A mode write resets the tile index; each tile write stores one tile byte and moves on, blue,
// red, green, intensity, then round again.
//
// What it does to a processor access in a plane window (offset 0-7FFFh of the window):
//   off                 the addressed plane is read or written as it is;
//   tile write (TDW)    a write stores each enabled plane's tile byte; the data is ignored;
//   read-modify-write   a write sets, in each enabled plane, the bits set in the data to the
//                       tile's bits and leaves the others: (old & ~data) | (tile & data);
//   tile compare (TCR)  a read in tile mode gives NOT (OR over enabled planes of plane XOR tile):
//                       1 where the pixel matches the tiles on every enabled plane; FFh when
//                       every plane is left out.
// With the charger on, which window was addressed does not matter for writes and compare reads:
// all enabled planes take part. Reads in read-modify-write mode are ordinary reads of the
// addressed plane. 16-bit accesses are two byte accesses (done by the address space).
// Not modelled: the EGC, and reading the mode back (7Ch reads as an empty port).
//
// The row and run forms below are the same as their byte loops, done in 64-bit words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/graphics_vram.h"

namespace zav::machine {

struct GraphicChargerRegisters {
  uint8_t mode = 0;
  std::array<uint8_t, 4> tiles{};  // blue, red, green, intensity
  uint8_t tile_index = 0;
};

class GraphicCharger {
 public:
  static constexpr uint8_t mode_on = 0x80;
  static constexpr uint8_t mode_rmw = 0x40;

  GraphicCharger() = default;

  void write_mode(uint8_t mode);  // port 7Ch
  void write_tile(uint8_t tile);  // port 7Eh
  const GraphicChargerRegisters& registers() const { return registers_; }
  bool on() const { return (registers_.mode & mode_on) != 0; }
  bool rmw() const { return (registers_.mode & mode_rmw) != 0; }
  bool plane_enabled(int plane) const { return ((registers_.mode >> plane) & 1) == 0; }

  // Accesses through the window of plane `window` (0 blue ... 3 intensity) of the page whose
  // planes are given, at window offset `offset`. Every byte touched must lie below 8000h.
  uint8_t read(const PlaneSet& planes, int window, std::size_t offset) const;
  void write(const PlaneSet& planes, int window, std::size_t offset, uint8_t value) const;
  void read_run(const PlaneSet& planes, int window, std::size_t offset,
                std::span<uint8_t> out) const;
  // rows x width bytes; row r at offset + r * dst_stride, its source at src + r * src_stride.
  void write_rows(const PlaneSet& planes, int window, std::size_t offset, const uint8_t* src,
                  std::size_t width, std::size_t rows, std::size_t src_stride,
                  std::size_t dst_stride) const;
  void fill_rows(const PlaneSet& planes, int window, std::size_t offset, uint8_t value,
                 std::size_t width, std::size_t rows, std::size_t dst_stride) const;

 private:
  // The enabled planes and their tiles, worked out whenever the registers are written so that
  // an access does not have to.
  struct Target {
    uint8_t plane;    // 0 blue ... 3 intensity
    uint8_t tile;
    uint64_t tiles8;  // the tile in all eight bytes
  };
  struct Enabled {
    std::array<Target, 4> target{};
    int count = 0;
    bool tiles_all_ones = true;  // every enabled plane's tile FFh
    bool tiles_all_zero = true;  // every enabled plane's tile 00h
  };
  // Worked out at the first access after a register write, not at every write: a draw writes
  // the mode and the tiles many times between its passes.
  void refresh() const {
    if (stale_) update_enabled();
  }
  void update_enabled() const;
  // Tile mode: each enabled plane's tile into every byte of the rows.
  void tile_rows(const PlaneSet& planes, std::size_t offset, std::size_t width, std::size_t rows,
                 std::size_t dst_stride) const;

  mutable Enabled enabled_;
  mutable bool stale_ = true;
  GraphicChargerRegisters registers_;
};

}  // namespace zav::machine
