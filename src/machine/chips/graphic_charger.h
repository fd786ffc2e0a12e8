// The PC-9801's graphic charger (GRCG): ports 7Ch (mode, write) and 7Eh (tiles, write).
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
// The row and run forms below do what their byte loops do, and read their data before they
// return. One sequence is kept together for speed (see graphic_charger.cpp): its effect may
// reach the planes only at the next access through the charger or at settle(), which the
// machine calls before anything looks at the planes from outside.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "machine/chips/graphics_vram.h"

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

  GraphicCharger();

  // Port 7Ch.
  void write_mode(uint8_t mode) {
    registers_.mode = mode;
    registers_.tile_index = 0;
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
  void write_rows(const PlaneSet& planes, int window, std::size_t offset, const uint8_t* src,
                  std::size_t width, std::size_t rows, std::size_t src_stride,
                  std::size_t dst_stride) {
    // The hot path first: a write of one plane, tile FFh, over the box of a kept sequence.
    if (kept_.sources != 0 && kept_.offset == offset && kept_.width == width &&
        kept_.rows == rows && kept_.src_stride == src_stride && kept_.dst_stride == dst_stride &&
        same_planes(kept_.planes, planes)) {
      const unsigned enabled = ~registers_.mode & 0x0Fu;
      if ((registers_.mode & (mode_on | mode_rmw)) == (mode_on | mode_rmw) &&
          (enabled & (enabled - 1)) == 0 && ((enabled << 1) & kept_.sources) == 0 &&
          tiles8_[static_cast<std::size_t>(std::countr_zero(enabled))] == ~uint64_t{0}) {
        const int plane = std::countr_zero(enabled);
        if ((kept_.sources | (2u << plane)) == 0x1F) {
          apply_kept(plane, src);  // the last plane's data straight from the call
        } else {
          keep_source(plane + 1, src);
        }
        return;
      }
    }
    write_rows_other(planes, window, offset, src, width, rows, src_stride, dst_stride);
  }
  void fill_rows(const PlaneSet& planes, int window, std::size_t offset, uint8_t value,
                 std::size_t width, std::size_t rows, std::size_t dst_stride);
  // Applies a kept sequence: the planes are then as the accesses so far left them.
  void settle() {
    if (kept_.sources != 0) apply_kept(-1, nullptr);
  }

 private:
  // Room for one source of a kept sequence: a box whose source rows span more than this is
  // written at once.
  static constexpr std::size_t kept_bytes = 2112;
  // A read-modify-write clearing bits in all four planes, and the one-plane writes that followed
  // it over the same box, their data copied: source 0 the clear's, source k + 1 plane k's,
  // kept_bytes apart in kept_data_.
  struct Kept {
    PlaneSet planes{};
    std::size_t offset = 0, width = 0, rows = 0, src_stride = 0, dst_stride = 0;
    uint8_t sources = 0;  // bit s: source s copied; 0 when nothing is kept
  };
  static bool same_planes(const PlaneSet& a, const PlaneSet& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
  }
  void keep_source(int source, const uint8_t* src) {
    std::memcpy(kept_data_.data() + static_cast<std::size_t>(source) * kept_bytes, src,
                (kept_.rows - 1) * kept_.src_stride + kept_.width);
    kept_.sources = static_cast<uint8_t>(kept_.sources | (1u << source));
  }
  void write_rows_other(const PlaneSet& planes, int window, std::size_t offset, const uint8_t* src,
                        std::size_t width, std::size_t rows, std::size_t src_stride,
                        std::size_t dst_stride);
  // Applies what is kept, with plane last_plane's data (if any) at last, src_stride a row.
  void apply_kept(int last_plane, const uint8_t* last);
  // Tile mode: each enabled plane's tile into every byte of the rows.
  void tile_rows(const PlaneSet& planes, std::size_t offset, std::size_t width, std::size_t rows,
                 std::size_t dst_stride) const;

  GraphicChargerRegisters registers_;
  std::array<uint64_t, 4> tiles8_{};  // each tile in all eight bytes, kept at every tile write
  Kept kept_;
  std::vector<uint8_t> kept_data_;
};

}  // namespace zav::machine
