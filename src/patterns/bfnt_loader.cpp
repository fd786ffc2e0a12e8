// Reading BFNT pattern files through MS-DOS: the header, the extension block with its
// transparent colour, the palette block, and the patterns, converted from packed pixels to
// planes and entered into the pattern table.
#include "patterns/bfnt_loader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "base/dos_calls.h"
#include "base/hardware.h"
#include "base/memory_blocks.h"
#include "formats/bfnt_layout.h"
#include "machine/bus.h"

namespace zav {

namespace {

namespace layout = bfnt_layout;

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads into machine memory at segment:offset; the number of bytes read, or -1 for a DOS error.
int32_t read_into(machine::Bus& m, uint16_t file, uint16_t segment, uint16_t bytes,
                  uint16_t offset = 0) {
  const dos::Result read = dos::read_file(m, file, segment, offset, bytes);
  return read.ok ? read.value : -1;
}

// Reads a record into its buffer in the program's image, then takes it from there.
bool read_record(Pc98& pc98, uint16_t file, uint16_t offset, std::span<uint8_t> record) {
  const auto bytes = static_cast<uint16_t>(record.size());
  if (read_into(pc98.bus, file, pc98.image_segment, bytes, offset) != bytes) return false;
  pc98.bus.read_block(pc98.image_segment, offset, record);
  return true;
}

// N, counted without 16-bit wrap-around (a file may claim up to 65,536).
uint32_t pattern_count(const BfntHeader& header) {
  return uint32_t{header.last_number} - header.first_number + 1;
}

bool within_limits(const BfntHeader& h) {
  if (h.dot_width == 0 || h.dot_width % 8 != 0 || h.dot_width > layout::max_dot_width) {
    return false;
  }
  if (h.dot_height == 0 || h.dot_height > layout::max_dot_height) return false;
  if (h.last_number < h.first_number) return false;
  return uint32_t{h.dot_width / 8u} * h.dot_height <= uint32_t{layout::max_plane_bytes};
}

// The transparent colour named by the extension block's record chain, or 0. A record shorter
// than its fields, or one that runs past the block, ends the search: nothing outside the block
// is read.
int16_t find_transparent_colour(machine::Bus& m, uint16_t segment, uint16_t block_size,
                                uint16_t first_record_size) {
  uint32_t at = 0;
  uint32_t size = first_record_size;
  for (;;) {
    if (size < layout::smallest_record || at + size > block_size) return 0;
    const uint8_t tag = m.read8(segment, static_cast<uint16_t>(at));
    if (tag == layout::transparent_colour_tag) {
      if (size <= layout::transparent_colour_at) return 0;
      const auto colour_at = static_cast<uint16_t>(at + layout::transparent_colour_at);
      return static_cast<int16_t>(m.read8(segment, colour_at) & 0x0F);
    }
    const uint16_t next = m.read16(segment, static_cast<uint16_t>(at + size - 2));
    if (next == 0) return 0;
    at += size;
    if (at >= block_size) return 0;  // no bytes remain for another record
    size = next;
  }
}

// Four bytes of packed pixels (eight pixels, the left one in the high nibble) into one byte of
// each plane, the leftmost pixel in bit 7.
void convert_pattern(const uint8_t* packed, uint8_t* planes, std::size_t plane) {
  for (std::size_t i = 0; i < plane; ++i, packed += 4) {
    std::array<unsigned, 4> bits{};
    for (unsigned px = 0; px < 8; ++px) {
      const unsigned colour = (packed[px / 2] >> (px % 2 == 0 ? 4 : 0)) & 0x0F;
      for (unsigned k = 0; k < 4; ++k) bits[k] = (bits[k] << 1) | ((colour >> k) & 1);
    }
    for (std::size_t k = 0; k < 4; ++k) planes[k * plane + i] = static_cast<uint8_t>(bits[k]);
  }
}

}  // namespace

int16_t read_bfnt_header(Patterns& patterns, uint16_t file) {
  std::array<uint8_t, layout::header_size> raw{};
  // A short header is refused as a failed read is: its missing fields would be guesses.
  if (!read_record(patterns.pc98, file, hw::file_header_offset, raw)) return bad_data;
  BfntHeader& h = patterns.header;
  std::memcpy(h.magic.data(), raw.data(), h.magic.size());
  h.attributes = raw[layout::field::attributes];
  h.dot_width = word_at(&raw[layout::field::dot_width]);
  h.dot_height = word_at(&raw[layout::field::dot_height]);
  h.first_number = word_at(&raw[layout::field::first_number]);
  h.last_number = word_at(&raw[layout::field::last_number]);
  h.extension_size = word_at(&raw[layout::field::extension_size]);
  h.first_record_size = word_at(&raw[layout::field::first_record_size]);
  if (h.magic != layout::magic) return bad_data;
  // Sizes the table and the drawing cannot hold are refused before anything is read on.
  if (!within_limits(h)) return bad_data;
  return 0;
}

int16_t read_bfnt_extension(Patterns& patterns, uint16_t file) {
  machine::Bus& m = patterns.pc98.bus;
  const BfntHeader& h = patterns.header;
  const int32_t segment = temp_alloc(m, patterns.pc98.arena, h.extension_size);
  if (segment < 0) return out_of_memory;
  const auto block = static_cast<uint16_t>(segment);

  int16_t result = bad_data;
  if (read_into(m, file, block, h.extension_size) == h.extension_size) {
    result = find_transparent_colour(m, block, h.extension_size, h.first_record_size);
  }
  temp_release(patterns.pc98.arena, block);
  return result;
}

int16_t read_bfnt_palette(Patterns& patterns, uint16_t file) {
  std::array<uint8_t, layout::palette_size> raw{};
  // A short palette block is refused at once, leaving the palette as it was.
  if (!read_record(patterns.pc98, file, hw::file_palette_offset, raw)) return bad_data;
  for (std::size_t c = 0; c < patterns.pc98.current_palette.size(); ++c) {
    const uint8_t* entry = &raw[3 * c];
    patterns.pc98.current_palette[c] =
        Rgb{entry[layout::palette_entry::red], entry[layout::palette_entry::green],
            entry[layout::palette_entry::blue]};
  }
  return 0;
}

int16_t read_bfnt_patterns(Patterns& patterns, uint16_t file, int16_t transparent) {
  machine::Bus& m = patterns.pc98.bus;
  MemoryArena& arena = patterns.pc98.arena;
  const BfntHeader& h = patterns.header;
  if (!within_limits(h)) return bad_data;
  const std::size_t w = h.dot_width / 8u;
  const std::size_t plane = w * h.dot_height;
  const auto packed_bytes = static_cast<uint16_t>(4 * plane);
  const auto size = static_cast<uint16_t>((w << 8) | h.dot_height);

  const int32_t read_buffer = temp_alloc(m, arena, packed_bytes);
  if (read_buffer < 0) return out_of_memory;
  const int32_t conversion_buffer = temp_alloc(m, arena, packed_bytes);
  if (conversion_buffer < 0) {
    temp_release(arena, static_cast<uint16_t>(read_buffer));
    return out_of_memory;
  }

  std::vector<uint8_t> packed(packed_bytes);
  std::vector<uint8_t> planes(packed_bytes);
  int16_t result = 0;
  const uint32_t count = pattern_count(h);
  for (uint32_t n = 0; n < count; ++n) {
    const auto in = static_cast<uint16_t>(read_buffer);
    const auto out = static_cast<uint16_t>(conversion_buffer);
    if (read_into(m, file, in, packed_bytes) != packed_bytes) {
      result = bad_data;  // a DOS error, or the file ended inside this pattern
      break;
    }
    m.read_block(in, 0, packed);
    convert_pattern(packed.data(), planes.data(), plane);
    m.write_block(out, 0, planes);
    if (const int16_t stored = store_pattern(patterns, transparent, out, size); stored < 0) {
      result = stored;
      break;
    }
  }
  temp_release(arena, static_cast<uint16_t>(read_buffer));  // and the conversion buffer with it
  return result;
}

int16_t load_pattern_file(Patterns& patterns, const char* path) {
  machine::Bus& m = patterns.pc98.bus;
  // The path goes to MS-DOS from the program's own path buffer; one too long for it is cut off
  // without its NUL, which MS-DOS refuses.
  const std::size_t length = std::min<std::size_t>(std::strlen(path) + 1, hw::file_path_bytes);
  m.write_block(patterns.pc98.image_segment, hw::file_path_offset,
                std::span(reinterpret_cast<const uint8_t*>(path), length));
  const dos::Result opened = dos::open_file(m, patterns.pc98.image_segment, hw::file_path_offset);
  if (!opened.ok) return file_not_found;
  const uint16_t file = opened.value;

  const auto load = [&]() -> int16_t {
    if (const int16_t r = read_bfnt_header(patterns, file); r < 0) return r;
    int16_t transparent = 0;
    if (patterns.header.extension_size != 0) {
      transparent = read_bfnt_extension(patterns, file);
      if (transparent < 0) return transparent;
    }
    if ((patterns.header.attributes & layout::has_palette) != 0) {
      if (read_bfnt_palette(patterns, file) < 0) return bad_data;
    }
    if (const int16_t r = read_bfnt_patterns(patterns, file, transparent); r < 0) return r;
    // Success needs every pattern in the table, so N is at most 512 here.
    return static_cast<int16_t>(pattern_count(patterns.header));
  };
  const int16_t result = load();
  dos::close_file(m, file);
  return result;
}

}  // namespace zav
