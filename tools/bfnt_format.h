// The BFNT pattern file as the bfnt tool sees it: a run of patterns of one size in sixteen
// colours, a transparent colour and an optional palette. The reader takes a file apart and
// refuses anything the program could not load as it stands; the writer produces files that the
// program's own reader loads unchanged.
//
// File layout (all 16-bit numbers little endian):
//   header      32 bytes: "BFNT" 1Ah, attributes (bit 7 = palette block follows), dot width,
//               dot height, first and last pattern number, extension size, first record size
//   extension   a chain of records; tag 10h holds the transparent colour in byte 3
//   palette     16 x (blue, red, green), present when attributes bit 7 is set
//   patterns    N x H lines x 4W bytes, two pixels a byte, left pixel in the high nibble
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/bfnt_layout.h"

namespace bfnt {

// A fault in the tool's input, already worded for the user ("file:line: what is wrong").
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 16>;

// The PC-9801's standard colours, shown when no file of a set carries a palette.
extern const Palette default_palette;

constexpr int max_dot_width = zav::bfnt_layout::max_dot_width;
constexpr int max_dot_height = zav::bfnt_layout::max_dot_height;
constexpr int max_plane_bytes = zav::bfnt_layout::max_plane_bytes;  // W x H

// One pattern: width x height colour numbers (0..15), the top line first, left to right.
using Pixels = std::vector<uint8_t>;

struct PatternFile {
  int width = 0;   // pixels, a multiple of 8
  int height = 0;  // lines
  uint16_t first_number = 0;
  uint8_t transparent = 0;
  std::optional<Palette> palette;
  std::vector<Pixels> patterns;

  uint8_t pixel(std::size_t pattern, int x, int y) const {
    return patterns[pattern][static_cast<std::size_t>(y * width + x)];
  }
};

// What a read found besides the patterns, for `bfnt info`.
struct ExtensionRecord {
  std::size_t offset = 0;  // within the extension block
  uint8_t tag = 0;
  std::size_t size = 0;
};
struct FileDetails {
  uint8_t attributes = 0;
  uint16_t last_number = 0;
  uint16_t extension_size = 0;
  uint16_t first_record_size = 0;
  std::vector<ExtensionRecord> records;  // the records the search walked, in order
  bool transparent_record = false;       // false: colour 0 by default
  std::size_t file_size = 0;
  std::size_t trailing_bytes = 0;  // bytes after the last pattern
};

// Throws Error naming `name`, the byte offset and the fault.
PatternFile read_pattern_file(std::span<const uint8_t> bytes, const std::string& name,
                              FileDetails* details = nullptr);
// The same from `read`, which fills its span from where it stands and gives how many bytes it
// put there (0 at the end): the header first, then no more than the header describes.
using ReadBytes = std::function<std::size_t(std::span<uint8_t>)>;
PatternFile read_pattern_file_from(const ReadBytes& read, const std::string& name,
                                   FileDetails* details = nullptr);
// A regular file only (see InputFile), read as above; details->file_size is the file's size.
PatternFile load_pattern_file(const std::string& path, FileDetails* details = nullptr);
// 32 + extension + palette + patterns: the bytes that the header (its first 32 bytes) describes.
// Throws Error as read_pattern_file does for a bad header.
std::size_t described_length(std::span<const uint8_t> header, const std::string& name);

// Checks the limits of the format; throws Error naming `name`.
void check_pattern_file(const PatternFile& file, const std::string& name);
std::vector<uint8_t> write_pattern_file(const PatternFile& file);

// Writes bytes to path through a temporary file in the same folder and a rename (see
// files/output_file.h): a failed run leaves the target as it was. Throws Error naming path.
void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace bfnt
