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
//
// A masked draw is five passes over the same box: one that clears the mask's bits in all four
// planes (read-modify-write, tiles 00h), then one per colour plane that sets its bits (that
// plane alone, tile FFh). The charger keeps the clearing pass back, with a pointer to its mask
// rows (the caller keeps them unchanged until the next settle(): see write_rows), and applies it
// to each plane together with that plane's own pass: one read-modify-write of each plane
// instead of two. Whatever else comes first (another access, another box, the charger switched
// off, a look at video memory from outside: settle()) applies what is still held back, so that
// every byte is always as the passes one after the other would leave it.
#pragma once

#include <array>
#include <bit>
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

  // Port 7Ch.
  void write_mode(uint8_t mode) {
    registers_.mode = mode;
    registers_.tile_index = 0;
    if ((mode & mode_on) == 0) settle();  // a draw ends with the charger off: its bytes are due
  }
  // Port 7Eh.
  void write_tile(uint8_t tile) {
    registers_.tiles[registers_.tile_index] = tile;
    tiles8_[registers_.tile_index] = 0x0101010101010101ull * tile;
    registers_.tile_index = static_cast<uint8_t>((registers_.tile_index + 1) & 3);
  }
  const GraphicChargerRegisters& registers() const { return registers_; }
  bool on() const { return (registers_.mode & mode_on) != 0; }
  bool rmw() const { return (registers_.mode & mode_rmw) != 0; }

  // Accesses through the window of plane `window` (0 blue ... 3 intensity) of the page whose
  // planes are given, at window offset `offset`. Every byte touched must lie below 8000h.
  uint8_t read(const PlaneSet& planes, int window, std::size_t offset);
  void write(const PlaneSet& planes, int window, std::size_t offset, uint8_t value);
  void read_run(const PlaneSet& planes, int window, std::size_t offset, std::span<uint8_t> out);
  // rows x width bytes; row r at offset + r * dst_stride, its source at src + r * src_stride.
  // The source rows may be read again up to the next settle(), so they must stay unchanged
  // until then.
  void write_rows(const PlaneSet& planes, int window, std::size_t offset, const uint8_t* src,
                  std::size_t width, std::size_t rows, std::size_t src_stride,
                  std::size_t dst_stride) {
    // The hot path first: a colour pass over the box of a clearing pass held back.
    if (held_.planes_left != 0 && held_.offset == offset && held_.width == width &&
        held_.rows == rows && held_.dst_stride == dst_stride && same_planes(held_.planes, planes)) {
      const unsigned enabled = ~registers_.mode & 0x0Fu;
      if ((registers_.mode & (mode_on | mode_rmw)) == (mode_on | mode_rmw) &&
          (enabled & (enabled - 1)) == 0 && (enabled & held_.planes_left & ~held_.coloured) != 0 &&
          tiles8_[static_cast<std::size_t>(std::countr_zero(enabled))] == ~uint64_t{0}) {
        clear_with_colour(std::countr_zero(enabled), src, src_stride);
        return;
      }
    }
    write_rows_other(planes, window, offset, src, width, rows, src_stride, dst_stride);
  }
  void fill_rows(const PlaneSet& planes, int window, std::size_t offset, uint8_t value,
                 std::size_t width, std::size_t rows, std::size_t dst_stride);
  // Applies a clearing pass still held back: video memory is then as the accesses so far left
  // it. Called before anything looks at the planes other than through the charger.
  void settle() {
    if (held_.planes_left != 0) apply_held();
  }

 private:
  // The clearing pass of a masked draw, held back until the colour passes come, and those
  // colour passes.
  struct HeldClear {
    PlaneSet planes{};
    std::size_t offset = 0, width = 0, rows = 0, dst_stride = 0;
    const uint8_t* mask = nullptr;  // the pass's data: rows x width bytes, mask_stride apart
    std::size_t mask_stride = 0;
    uint8_t planes_left = 0;  // bit k: plane k not yet cleared
    // Bit k: plane k's colour pass is held too, its rows at colour[k], colour_stride[k] apart.
    // Once all four are there, the five passes go at once.
    uint8_t coloured = 0;
    std::array<const uint8_t*, 4> colour{};
    std::array<std::size_t, 4> colour_stride{};
  };
  void hold_clear(const PlaneSet& planes, std::size_t offset, const uint8_t* src, std::size_t width,
                  std::size_t rows, std::size_t src_stride, std::size_t dst_stride);
  static bool same_planes(const PlaneSet& a, const PlaneSet& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
  }
  // A colour pass into plane `plane` over the held box, which that plane has not had yet: held
  // with the clear.
  void clear_with_colour(int plane, const uint8_t* src, std::size_t src_stride);
  void write_rows_other(const PlaneSet& planes, int window, std::size_t offset, const uint8_t* src,
                        std::size_t width, std::size_t rows, std::size_t src_stride,
                        std::size_t dst_stride);
  void apply_held();
  // Tile mode: each enabled plane's tile into every byte of the rows.
  void tile_rows(const PlaneSet& planes, std::size_t offset, std::size_t width, std::size_t rows,
                 std::size_t dst_stride) const;

  GraphicChargerRegisters registers_;
  std::array<uint64_t, 4> tiles8_{};  // each tile in all eight bytes, kept at every tile write
  HeldClear held_;
};

}  // namespace zav::machine
