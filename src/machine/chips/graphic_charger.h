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
// The row and run forms below do what their byte loops do. Every call has done all its work when
// it returns: nothing is held back for later.
//
// Read-modify-write passes over one box may be gathered into a PassGroup and done together (see
// gather): the same result as doing them one after another, with each plane read and written
// once instead of once a pass.
#pragma once

#include <array>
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

// Read-modify-write passes over one box that GraphicCharger::gather took, to be done together by
// GraphicCharger::finish. It lives for one bus call: the caller finishes it before
// the call returns.
struct PassGroup {
  static constexpr int most = 8;  // passes in one group; another group starts after
  PlaneSet planes{};
  std::size_t offset = 0, width = 0, rows = 0, src_stride = 0, dst_stride = 0;
  int passes = 0;
  std::array<const uint8_t*, most> src;  // those of passes 0 to passes - 1
  // Byte k, bit p: pass p clears (tile 00h) or sets (tile FFh) plane k's bits under its data.
  uint32_t clears = 0, sets = 0;
  uint8_t set_planes = 0;  // bit k: some pass sets plane k
  // The tiles last looked at, and bit k: tile k is 00h, FFh.
  uint32_t tiles = 0;
  uint8_t zero_tiles = 0x0F, full_tiles = 0;
};

class GraphicCharger {
 public:
  static constexpr uint16_t mode_port = 0x7C;
  static constexpr uint16_t tile_port = 0x7E;
  static constexpr uint8_t mode_on = 0x80;
  static constexpr uint8_t mode_rmw = 0x40;

  // Port 7Ch.
  void write_mode(uint8_t mode) {
    registers_.mode = mode;
    registers_.tile_index = 0;
  }
  // Port 7Eh.
  void write_tile(uint8_t tile) {
    const uint8_t index = registers_.tile_index;
    registers_.tile_index = static_cast<uint8_t>((index + 1) & 3);
    registers_.tiles[index] = tile;
  }
  const GraphicChargerRegisters& registers() const { return registers_; }
  bool on() const { return (registers_.mode & mode_on) != 0; }
  bool rmw() const { return (registers_.mode & mode_rmw) != 0; }

  // Accesses through the window of plane `window` (0 blue ... 3 intensity) of the page whose
  // planes are given, at window offset `offset`. Every byte touched must lie below 8000h.
  uint8_t read(const PlaneSet& planes, int window, std::size_t offset) const;
  void write(const PlaneSet& planes, int window, std::size_t offset, uint8_t value);
  void read_run(const PlaneSet& planes, int window, std::size_t offset,
                std::span<uint8_t> out) const;
  // rows x width bytes; row r at offset + r * dst_stride, its source at src + r * src_stride.
  void write_rows(const PlaneSet& planes, int window, std::size_t offset, const uint8_t* src,
                  std::size_t width, std::size_t rows, std::size_t src_stride,
                  std::size_t dst_stride);
  void fill_rows(const PlaneSet& planes, int window, std::size_t offset, uint8_t value,
                 std::size_t width, std::size_t rows, std::size_t dst_stride);

  // Passes over one box may be gathered into a group when the charger is in read-modify-write
  // mode with every enabled plane's tile 00h or FFh, and the box's rows do not overlap.
  // Begins a group over the box (finishing what the group held); false for a box that no group
  // takes.
  bool begin(PassGroup& group, const PlaneSet& planes, std::size_t offset, std::size_t width,
             std::size_t rows, std::size_t src_stride, std::size_t dst_stride) {
    finish(group);
    // finish may put every source of a group together in the scratch: a bound on that.
    constexpr std::size_t most_source_bytes = 0x10000;
    if (width == 0 || rows == 0 || (rows != 1 && dst_stride < width) ||
        src_stride > most_source_bytes || (rows - 1) * src_stride + width > most_source_bytes) {
      return false;
    }
    group.planes = planes;
    group.offset = offset;
    group.width = width;
    group.rows = rows;
    group.src_stride = src_stride;
    group.dst_stride = dst_stride;
    return true;
  }
  // A write of the group's box from src, as write_rows takes it, into the group when the mode
  // allows it; a pass that would clear a plane after the group set it first finishes the group.
  // False, with the group finished, when the mode does not allow it: the caller then writes the
  // pass with write_rows. The source must stay as it is until finish.
  bool gather(PassGroup& group, const uint8_t* src) {
    const unsigned mode = registers_.mode;
    const unsigned enabled = ~mode & 0x0Fu;
    uint32_t tiles;
    std::memcpy(&tiles, registers_.tiles.data(), sizeof tiles);
    if (tiles != group.tiles) {
      group.tiles = tiles;
      group.zero_tiles = zero_bytes(tiles);
      group.full_tiles = zero_bytes(~tiles);
    }
    const unsigned clear = group.zero_tiles & enabled;
    const unsigned set = group.full_tiles & enabled;
    if ((mode & (mode_on | mode_rmw)) != (mode_on | mode_rmw) || (clear | set) != enabled) {
      finish(group);
      return false;
    }
    if (enabled == 0) return true;  // every plane left out
    if (group.passes == PassGroup::most || (clear & group.set_planes) != 0) finish(group);
    group.src[static_cast<std::size_t>(group.passes)] = src;
    group.clears |= spread(clear) << group.passes;
    group.sets |= spread(set) << group.passes;
    group.set_planes = static_cast<uint8_t>(group.set_planes | set);
    ++group.passes;
    return true;
  }
  // Does what the group holds, and empties it.
  void finish(PassGroup& group) {
    if (group.passes != 0) finish_passes(group);
  }

 private:
  // Bit k set where byte k of the word is 00h.
  static uint8_t zero_bytes(uint32_t x) {
    const uint32_t high = ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x) & 0x80808080u;
    return static_cast<uint8_t>(((high >> 7) * 0x00204081u) >> 21 & 0x0Fu);
  }
  // Bit k of a nibble to bit 8k.
  static uint32_t spread(unsigned nibble) { return spread_nibbles[nibble]; }
  static constexpr std::array<uint32_t, 16> spread_nibbles = [] {
    std::array<uint32_t, 16> out{};
    for (unsigned n = 0; n < 16; ++n) out[n] = (n * 0x00204081u) & 0x01010101u;
    return out;
  }();
  // Tile mode: each enabled plane's tile into every byte of the rows.
  void tile_rows(const PlaneSet& planes, std::size_t offset, std::size_t width, std::size_t rows,
                 std::size_t dst_stride) const;
  void finish_passes(PassGroup& group);
  // Each tile in all eight bytes of a word.
  std::array<uint64_t, 4> tiles8() const;
  // The data of the passes in `which` (two or more; bit p: pass p) of a group ORed together, in
  // scratch slot `slot`.
  const uint8_t* combined(const PassGroup& group, uint8_t which, std::size_t slot);

  GraphicChargerRegisters registers_;
  // Room for the sources that finish puts together; untouched outside finish.
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> zeros_;
};

}  // namespace zav::machine
