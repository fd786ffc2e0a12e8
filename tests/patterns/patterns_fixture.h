// A fresh machine with a temporary directory as drive A:, and the program's PC-98 and pattern
// records on it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/chips/graphics_vram.h"
#include "machine/machine.h"
#include "patterns/bfnt_loader.h"
#include "patterns/patterns.h"
#include "support/bfnt_builder.h"
#include "support/temp_folder.h"

namespace zav::test {

inline machine::MachineOptions options_for(const std::filesystem::path& drive_a) {
  machine::MachineOptions options;
  options.drive_a = drive_a;
  return options;
}

class PatternsTest : public ::testing::Test {
 protected:
  PatternsTest() {
    machine.out(0x6A, 0x01);  // 16-colour mode: the intensity window answers
  }

  void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir.path() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  int16_t load(const std::string& name) {
    return load_pattern_file(patterns, ("A:\\" + name).c_str());
  }
  int16_t load(const BfntFile& file, const std::string& name = "TEST.BFT") {
    write_file(name, file.bytes());
    return load(name);
  }
  // Loads one picture as the one pattern of its own file; its index.
  uint16_t load_picture(const Picture& picture, int transparent = 0) {
    BfntFile f;
    f.dot_width = static_cast<uint16_t>(picture[0].size());
    f.dot_height = static_cast<uint16_t>(picture.size());
    f.patterns = {picture};
    if (transparent != 0) {
      f.extension = record(0x10, {0, 0, static_cast<uint8_t>(transparent)}, 0);
      f.first_record_size = 6;
    }
    const auto index = patterns.table.next_index;
    EXPECT_EQ(load(f), 1);
    return index;
  }

  // The pattern block of an entry: mask, blue, red, green, intensity.
  std::vector<uint8_t> block_bytes(uint16_t index) {
    const uint16_t size = patterns.table.size[index];
    std::vector<uint8_t> out(5u * (size >> 8) * (size & 0xFF));
    machine.read_block(patterns.table.block[index], 0, out);
    return out;
  }

  uint8_t* plane(int p, int page = 0) { return machine.vram().plane(page, p); }
  // The whole of the four planes of a page, window bytes included, for before/after checks.
  std::vector<uint8_t> page_bytes(int page = 0) {
    std::vector<uint8_t> out;
    for (int p = 0; p < 4; ++p) {
      const uint8_t* data = plane(p, page);
      out.insert(out.end(), data, data + machine::GraphicsVram::plane_size);
    }
    return out;
  }
  // Fills both pages with a pattern of bytes that differs by plane, offset and page.
  void scribble_pages() {
    for (int page = 0; page < 2; ++page) {
      for (int p = 0; p < 4; ++p) {
        uint8_t* data = plane(p, page);
        for (std::size_t i = 0; i < machine::GraphicsVram::plane_size; ++i) {
          data[i] = static_cast<uint8_t>((i * 37 + static_cast<std::size_t>(p) * 91 +
                                          static_cast<std::size_t>(page) * 13) >>
                                         1);
        }
      }
    }
  }

  TempFolder dir;
  machine::Machine machine{options_for(dir.path())};
  Pc98 pc98{machine};
  Patterns patterns{pc98};
};

// Colour of pixel `pixel` (0 .. 32768 x 8 - 1, counted through the window) in page bytes.
inline int colour_at(const std::vector<uint8_t>& page, std::size_t pixel) {
  int colour = 0;
  for (int p = 0; p < 4; ++p) {
    const uint8_t byte = page[static_cast<std::size_t>(p) * machine::GraphicsVram::plane_size +
                              pixel / 8];
    colour |= ((byte >> (7 - pixel % 8)) & 1) << p;
  }
  return colour;
}

inline void set_colour(std::vector<uint8_t>& page, std::size_t pixel, int colour) {
  for (int p = 0; p < 4; ++p) {
    uint8_t& byte =
        page[static_cast<std::size_t>(p) * machine::GraphicsVram::plane_size + pixel / 8];
    const auto bit = static_cast<uint8_t>(0x80 >> (pixel % 8));
    byte = static_cast<uint8_t>(((colour >> p) & 1) ? (byte | bit) : (byte & ~bit));
  }
}

}  // namespace zav::test
