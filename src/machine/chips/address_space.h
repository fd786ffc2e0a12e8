// The 1 MB address space as the processor sees it. Linear address = (segment * 16 + offset)
// modulo 1 MB.
//
//   00000-9FFFF  conventional memory (640 KB)
//   A0000-A3FFF  text video memory (codes A0000-A1FFF, attributes from A2000)
//   A8000-AFFFF  blue plane window      } of the page that port A6h selects,
//   B0000-B7FFF  red plane window       } through the graphic charger
//   B8000-BFFFF  green plane window     }
//   E0000-E7FFF  intensity plane window, decoded only in 16-colour mode
//   anything else (ROM, empty slots, E000h in 8-colour mode) reads FFh and ignores writes.
//
// Block forms are exactly their byte loops (the offset wraps within the segment); they decide
// the region once per call, or once per row when a box does not lie in one region, and fall back
// to single bytes only for a row that crosses a region edge or wraps.
// Not modelled: ROM contents and option ROMs (they read FFh), EMS page frame mapping into the
// address space, wait states, and the EGC's 16-bit accesses (a word is two byte accesses).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/chips/graphic_charger.h"
#include "machine/chips/graphics_vram.h"
#include "machine/chips/palette_registers.h"

namespace zav::machine {

class AddressSpace {
 public:
  static constexpr uint32_t size = 0x100000;
  static constexpr uint32_t ram_size = 0xA0000;
  static constexpr uint32_t text_base = 0xA0000;
  static constexpr uint32_t text_size = 0x4000;

  AddressSpace(GraphicCharger& charger, GraphicsVram& vram, const PaletteRegisters& palette);

  static constexpr uint32_t segment_span = 0x10000;  // an offset wraps after 64 K
  static constexpr uint32_t window_size = 0x8000;
  static constexpr uint32_t planes_base = 0xA8000;  // blue, red, green windows in a row
  static constexpr uint32_t planes_end = 0xC0000;

  static uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (size - 1);
  }

  uint8_t read8(uint32_t linear_address);
  void write8(uint32_t linear_address, uint8_t value);

  uint8_t read8(uint16_t segment, uint16_t offset) { return read8(linear(segment, offset)); }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    write8(linear(segment, offset), value);
  }
  void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out);
  // Where a box of rows lies when it lies inside the blue, red or green window and its offset
  // does not wrap: the window (0-2) and the offset in it. The drawing hot path; every bound is
  // at most 64 K, so no product overflows.
  struct WindowBox {
    int window;
    std::size_t offset;
  };
  static bool in_one_window(uint16_t segment, uint16_t offset, std::size_t width, std::size_t rows,
                            std::size_t dst_stride, WindowBox& box) {
    const uint32_t start = linear(segment, offset);
    if (start - planes_base < planes_end - planes_base && rows - 1 < segment_span &&
        dst_stride <= segment_span && width - 1 < segment_span) {
      const std::size_t in_window = start & (window_size - 1);
      const std::size_t extent = (rows - 1) * dst_stride + width;
      if (in_window + extent <= window_size && offset + extent <= segment_span) {
        box = {static_cast<int>((start - planes_base) / window_size), in_window};
        return true;
      }
    }
    return false;
  }
  void write_rows(uint16_t segment, uint16_t offset, const uint8_t* src, std::size_t width,
                  std::size_t rows, std::size_t src_stride, std::size_t dst_stride) {
    WindowBox box;
    if (in_one_window(segment, offset, width, rows, dst_stride, box)) {
      charger_.write_rows(vram_.planes_for_write(), box.window, box.offset, src, width, rows,
                          src_stride, dst_stride);
      return;
    }
    write_rows_anywhere(segment, offset, src, width, rows, src_stride, dst_stride);
  }
  void fill_rows(uint16_t segment, uint16_t offset, uint8_t value, std::size_t width,
                 std::size_t rows, std::size_t dst_stride);

  // Direct views, for devices and tests (no charger, no windows).
  std::span<uint8_t> ram() { return ram_; }
  std::span<uint8_t> text_vram() { return text_; }

 private:
  enum class Kind : uint8_t { ram, text, window, none };
  // The region that holds a linear address, and where it ends (exclusive).
  struct Region {
    Kind kind;
    int plane;  // for a window: 0 blue ... 3 intensity
    uint32_t begin;
    uint32_t end;
  };
  Region region_at(uint32_t linear_address) const;
  // The region holding all of [begin, begin + length), if there is one.
  bool single_region(uint32_t begin, std::size_t length, Region& region) const;

  void write_rows_anywhere(uint16_t segment, uint16_t offset, const uint8_t* src, std::size_t width,
                           std::size_t rows, std::size_t src_stride, std::size_t dst_stride);

  template <typename PieceFn>
  void for_each_piece(uint16_t segment, uint16_t offset, std::size_t length,
                      PieceFn&& piece_fn) const;
  // One row or run known to lie inside `region`.
  void write_run(const Region& region, uint32_t begin, const uint8_t* src, std::size_t width,
                 std::size_t rows, std::size_t src_stride, std::size_t dst_stride);
  void fill_run(const Region& region, uint32_t begin, uint8_t value, std::size_t width,
                std::size_t rows, std::size_t dst_stride);

  GraphicCharger& charger_;
  GraphicsVram& vram_;
  const PaletteRegisters& palette_;
  std::vector<uint8_t> ram_;
  std::vector<uint8_t> text_;
};

}  // namespace zav::machine
