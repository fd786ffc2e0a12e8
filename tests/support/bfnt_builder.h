// Building BFNT pattern files in memory for the tests: patterns are drawn as lines of hex
// digits, one colour number per pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zav::test {

using Picture = std::vector<std::string>;  // H lines of 8 x W hex digits

struct BfntFile {
  std::array<uint8_t, 5> magic{'B', 'F', 'N', 'T', 0x1A};
  uint8_t attributes = 0;  // bit 7 is set by palette() being non-empty
  uint16_t dot_width = 8;
  uint16_t dot_height = 1;
  uint16_t first_number = 0;
  uint16_t last_number = 0;
  std::vector<uint8_t> extension;
  uint16_t first_record_size = 0;
  std::vector<uint8_t> palette;  // 48 bytes: blue, red, green per colour
  std::vector<Picture> patterns;

  // One pattern of the file's size, every pixel of one colour.
  static Picture solid(uint16_t dot_width, uint16_t dot_height, int colour) {
    return Picture(dot_height, std::string(dot_width, "0123456789ABCDEF"[colour & 15]));
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(32, 0);
    out.reserve(32 + extension.size() + palette.size() + 4096);
    for (int i = 0; i < 5; ++i) out[i] = magic[i];
    out[5] = static_cast<uint8_t>(attributes | (palette.empty() ? 0 : 0x80));
    const auto put16 = [&](std::size_t at, uint16_t v) {
      out[at] = static_cast<uint8_t>(v);
      out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(8, dot_width);
    put16(10, dot_height);
    put16(12, first_number);
    put16(14, last_number);
    put16(28, static_cast<uint16_t>(extension.size()));
    put16(30, first_record_size);
    out.insert(out.end(), extension.begin(), extension.end());
    out.insert(out.end(), palette.begin(), palette.end());
    for (const Picture& picture : patterns) {
      for (const std::string& line : picture) {
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
          out.push_back(static_cast<uint8_t>(digit(line[i]) << 4 | digit(line[i + 1])));
        }
      }
    }
    return out;
  }

  static int digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }
};

// An extension record: tag, contents, and the size of the record after it.
inline std::vector<uint8_t> record(uint8_t tag, std::vector<uint8_t> contents, uint16_t next) {
  // Sized once and filled in place: GCC 12 took insert() after a one-byte start for a write
  // out of bounds (-Warray-bounds).
  std::vector<uint8_t> r(contents.size() + 3);
  r[0] = tag;
  std::copy(contents.begin(), contents.end(), r.begin() + 1);
  r[contents.size() + 1] = static_cast<uint8_t>(next);
  r[contents.size() + 2] = static_cast<uint8_t>(next >> 8);
  return r;
}

}  // namespace zav::test
