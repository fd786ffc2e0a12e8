// The BFNT pattern file, byte by byte: what the program's loader reads and the bfnt tool reads,
// writes and checks. Words are little endian.
//
//   header, 32 bytes    +0 "BFNT" 1Ah; +5 attributes (bit 7: a palette block follows); +8 dot
//                       width; +10 dot height; +12 first pattern number; +14 last; +28 size of
//                       the extension block; +30 size of its first record
//   extension block     a chain of records: +0 a tag, and the last word of each the size of the
//                       next record (0: no more). Tag 10h names the transparent colour in the
//                       low nibble of its byte +3.
//   palette, 48 bytes   when the attributes say so: 16 colours of blue, red, green
//   patterns            last - first + 1 of them, dot width x dot height pixels each, two to a
//                       byte (the left one in the high nibble), the top line first
//
// Limits: the width a multiple of 8 up to 2040, the height 1 to 255, and width / 8 x height at
// most 13,107, so that the five planes of a pattern (four colours and a mask) fit in 64 KB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zav::bfnt_layout {

inline constexpr std::array<uint8_t, 5> magic{'B', 'F', 'N', 'T', 0x1A};
inline constexpr std::size_t header_size = 32;

// Where the header's fields are.
namespace field {
inline constexpr std::size_t attributes = 5;
inline constexpr std::size_t dot_width = 8;
inline constexpr std::size_t dot_height = 10;
inline constexpr std::size_t first_number = 12;
inline constexpr std::size_t last_number = 14;
inline constexpr std::size_t extension_size = 28;
inline constexpr std::size_t first_record_size = 30;
}  // namespace field

inline constexpr uint8_t has_palette = 0x80;  // in the attributes

// An extension record holds at least its tag and the next record's size.
inline constexpr std::size_t smallest_record = 3;
inline constexpr uint8_t transparent_colour_tag = 0x10;
inline constexpr std::size_t transparent_colour_at = 3;  // byte of that record

inline constexpr std::size_t palette_size = 48;
// Where each level of a colour is, in its three bytes.
namespace palette_entry {
inline constexpr std::size_t blue = 0;
inline constexpr std::size_t red = 1;
inline constexpr std::size_t green = 2;
}  // namespace palette_entry

inline constexpr int max_dot_width = 2040;
inline constexpr int max_dot_height = 255;
inline constexpr int max_plane_bytes = 13107;

}  // namespace zav::bfnt_layout
