/*
 * Routes each processor access to conventional memory, to text memory or, through the graphic
 * charger, to the video planes. region_at is the one address map: byte accesses ask it past the
 * RAM shortcut, and block forms ask it for a whole box or for each piece of a run. A box that
 * passes the single-region test is handed to write_run or fill_run at once; otherwise its rows are
 * cut up by for_each_piece and go through the same two methods. Window reads use the VRAM's access
 * planes, window writes its planes for writing, and the palette's colour mode decides whether the
 * intensity window answers.
 */
#include "machine/chips/address_space.h"

#include <algorithm>
#include <cstring>

namespace zav::machine {
namespace {

constexpr uint32_t segment_span = AddressSpace::segment_span;
// Must equal text_base + text_size: region_at ends the text region here, so an index of a -
// text_base stays inside text_.
constexpr uint32_t gap_base = 0xA4000;
constexpr uint32_t intensity_base = 0xE0000;
constexpr uint32_t intensity_end = 0xE8000;

}  // namespace

// The three devices are held by reference and must outlive this object. Both memories start
// zeroed.
AddressSpace::AddressSpace(GraphicCharger& charger, GraphicsVram& vram,
                           const PaletteRegisters& palette)
    : charger_(charger), vram_(vram), palette_(palette), ram_(ram_size, 0), text_(text_size, 0) {}

// The tests climb through the address space, each relying on the ones before it, and the address
// must already be below 1 MB. The answer follows the palette's present mode, so a Region should
// not be kept across a mode change.
AddressSpace::Region AddressSpace::region_at(uint32_t a) const {
  if (a < ram_size) return {Kind::ram, 0, 0, ram_size};
  if (a < gap_base) return {Kind::text, 0, text_base, gap_base};
  if (a < planes_base) return {Kind::none, 0, gap_base, planes_base};
  if (a < planes_end) {
    // For B9000h: (B9000h - A8000h) / 8000h gives plane 2, whose window begins at B8000h.
    const auto plane = static_cast<int>((a - planes_base) / window_size);
    const uint32_t begin = planes_base + static_cast<uint32_t>(plane) * window_size;
    return {Kind::window, plane, begin, begin + window_size};
  }
  if (a < intensity_base) return {Kind::none, 0, planes_end, intensity_base};
  if (a < intensity_end) {
    // The intensity window exists only while the 16-colour mode is on.
    if (palette_.sixteen_colours()) return {Kind::window, 3, intensity_base, intensity_end};
    return {Kind::none, 0, intensity_base, intensity_end};
  }
  return {Kind::none, 0, intensity_end, size};
}

bool AddressSpace::single_region(uint32_t begin, std::size_t length, Region& region) const {
  // Tested before the addition below, so a huge length cannot overflow it. A run passing 1 MB is
  // refused because its tail belongs at address 0: from FFFF0h only 10h bytes are left.
  if (length > size - begin) return false;
  region = region_at(begin);
  return begin + length <= region.end;
}

uint8_t AddressSpace::read8(uint32_t a) {
  a &= size - 1;
  // RAM begins at linear 0, so the address is itself the index and the region lookup is skipped.
  if (a < ram_size) return ram_[a];
  const Region r = region_at(a);
  switch (r.kind) {
    case Kind::text: return text_[a - text_base];
    case Kind::window: return charger_.read(vram_.access_planes(), r.plane, a - r.begin);
    default: return 0xFF;
  }
}

void AddressSpace::write8(uint32_t a, uint8_t value) {
  a &= size - 1;
  if (a < ram_size) {
    ram_[a] = value;
    return;
  }
  const Region r = region_at(a);
  switch (r.kind) {
    case Kind::text: text_[a - text_base] = value; break;
    case Kind::window: charger_.write(vram_.planes_for_write(), r.plane, a - r.begin, value); break;
    default: break;
  }
}

// The caller guarantees that the whole box lies in the region; nothing is checked here. begin is a
// linear address, turned into an offset within the region.
void AddressSpace::write_run(const Region& region, uint32_t begin, const uint8_t* src,
                             std::size_t width, std::size_t rows, std::size_t src_stride,
                             std::size_t dst_stride) {
  switch (region.kind) {
    case Kind::ram:
    case Kind::text: {
      uint8_t* dst =
          (region.kind == Kind::ram ? ram_.data() : text_.data()) + (begin - region.begin);
      // Rows go in ascending order, so where they overlap (a stride below the width) the later row
      // wins, as in the byte loop.
      for (std::size_t r = 0; r < rows; ++r) {
        std::memmove(dst + r * dst_stride, src + r * src_stride, width);
      }
      break;
    }
    case Kind::window:
      charger_.write_rows(vram_.planes_for_write(), region.plane, begin - region.begin, src, width,
                          rows, src_stride, dst_stride);
      break;
    case Kind::none: break;
  }
}

void AddressSpace::fill_run(const Region& region, uint32_t begin, uint8_t value, std::size_t width,
                            std::size_t rows, std::size_t dst_stride) {
  switch (region.kind) {
    case Kind::ram:
    case Kind::text: {
      uint8_t* dst =
          (region.kind == Kind::ram ? ram_.data() : text_.data()) + (begin - region.begin);
      for (std::size_t r = 0; r < rows; ++r) std::memset(dst + r * dst_stride, value, width);
      break;
    }
    case Kind::window:
      charger_.fill_rows(vram_.planes_for_write(), region.plane, begin - region.begin, value, width,
                         rows, dst_stride);
      break;
    case Kind::none: break;
  }
}

namespace {

// Bytes from the first row's offset to the end of the last row, or more than a segment when the
// box does not fit in what is left of the segment.
std::size_t box_extent(uint16_t offset, std::size_t width, std::size_t rows,
                       std::size_t dst_stride) {
  const std::size_t room = segment_span - offset;
  if (width > room) return segment_span + 1;
  // A single row ignores the stride, and with a stride of zero all rows land on the same bytes, so
  // one width covers either case.
  if (rows == 1 || dst_stride == 0) return width;
  // Both factors at most 64 K, so the product cannot overflow (and no division is needed).
  if (rows > segment_span || dst_stride > segment_span) return segment_span + 1;
  return (rows - 1) * dst_stride + width;
}

}  // namespace

// Splits a run of bytes into the longest pieces that stay in one region and do not wrap the
// offset; each piece then goes at once, so a run costs a call per region it touches.
template <typename PieceFn>
void AddressSpace::for_each_piece(uint16_t segment, uint16_t offset, std::size_t length,
                                  PieceFn&& piece_fn) const {
  std::size_t done = 0;
  while (done < length) {
    const uint32_t lin = linear(segment, offset);
    const Region region = region_at(lin);
    // Each of the three limits is at least 1, so the loop always advances. For 20h bytes from
    // 9FFF:0000, the first piece is the 10h bytes up to A0000h in RAM, the second the 10h bytes in
    // text memory.
    const std::size_t piece = std::min<std::size_t>(
        {length - done, segment_span - offset, static_cast<std::size_t>(region.end - lin)});
    piece_fn(region, lin, done, piece);
    done += piece;
    // The cast takes 10000h back to 0, so the next piece starts at the beginning of the segment.
    offset = static_cast<uint16_t>(offset + piece);
  }
}

void AddressSpace::read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) {
  for_each_piece(segment, offset, out.size(),
                 [&](const Region& region, uint32_t lin, std::size_t done, std::size_t piece) {
                   const std::span<uint8_t> dst = out.subspan(done, piece);
                   switch (region.kind) {
                     case Kind::ram: std::memcpy(dst.data(), ram_.data() + lin, piece); break;
                     case Kind::text:
                       std::memcpy(dst.data(), text_.data() + (lin - text_base), piece);
                       break;
                     case Kind::window:
                       charger_.read_run(vram_.access_planes(), region.plane, lin - region.begin,
                                         dst);
                       break;
                     case Kind::none: std::memset(dst.data(), 0xFF, piece); break;
                   }
                 });
}

void AddressSpace::write_rows_anywhere(uint16_t segment, uint16_t offset, const uint8_t* src,
                                       std::size_t width, std::size_t rows, std::size_t src_stride,
                                       std::size_t dst_stride) {
  // Empty boxes arrive here too, since width - 1 or rows - 1 wraps to a huge value in
  // in_one_window and fails its test. box_extent needs at least one row.
  if (width == 0 || rows == 0) return;
  Region region{};
  const std::size_t extent = box_extent(offset, width, rows, dst_stride);
  if (extent <= segment_span && single_region(linear(segment, offset), extent, region)) {
    write_run(region, linear(segment, offset), src, width, rows, src_stride, dst_stride);
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    // The row's start wraps by itself: offset FFF0h with a stride of 20h puts row 1 at 0010h.
    const auto row_offset = static_cast<uint16_t>(offset + r * dst_stride);
    const uint8_t* row_src = src + r * src_stride;
    for_each_piece(
        segment, row_offset, width,
        [&](const Region& piece_region, uint32_t lin, std::size_t done, std::size_t piece) {
          write_run(piece_region, lin, row_src + done, piece, 1, 0, 0);
        });
  }
}

// Fills have no inline window test as write_rows has, so those for the plane windows take this
// path as well.
void AddressSpace::fill_rows(uint16_t segment, uint16_t offset, uint8_t value, std::size_t width,
                             std::size_t rows, std::size_t dst_stride) {
  if (width == 0 || rows == 0) return;
  Region region{};
  const std::size_t extent = box_extent(offset, width, rows, dst_stride);
  if (extent <= segment_span && single_region(linear(segment, offset), extent, region)) {
    fill_run(region, linear(segment, offset), value, width, rows, dst_stride);
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const auto row_offset = static_cast<uint16_t>(offset + r * dst_stride);
    for_each_piece(segment, row_offset, width,
                   [&](const Region& piece_region, uint32_t lin, std::size_t, std::size_t piece) {
                     fill_run(piece_region, lin, value, piece, 1, 0);
                   });
  }
}

}  // namespace zav::machine
