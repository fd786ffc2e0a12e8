// Files that bfnt writes load in the program's own reader, to the planes, mask and palette
// that the tool's reader finds in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bfnt_format.h"
#include "machine/machine.h"
#include "patterns/bfnt_loader.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"
#include "tool_test_support.h"

namespace bfnt::test {
namespace {

// The pattern block the program should build: a mask, then the blue, red, green and
// intensity planes, W x H bytes each, bit 7 the leftmost pixel; transparent pixels are 0.
std::vector<uint8_t> expected_block(const PatternFile& file, std::size_t pattern) {
  // w counts bytes per row, not pixels: a 16x4 pattern has w = 2, plane = 8 and a block of 40
  // bytes.
  const int w = file.width / 8, h = file.height;
  const std::size_t plane = static_cast<std::size_t>(w * h);
  std::vector<uint8_t> block(5 * plane, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < file.width; ++x) {
      const uint8_t c = file.pixel(pattern, x, y);
      // Skipping leaves the bit clear in the mask and in all four planes, so a transparent colour
      // other than 0 adds none of its own bits.
      if (c == file.transparent) continue;
      // In a 16-pixel-wide pattern, pixel (10, 1) lands in byte 1 * 2 + 1 = 3 of each plane, under
      // bit 0x80 >> 2 = 0x20.
      const std::size_t at = static_cast<std::size_t>(y * w + x / 8);
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      block[at] |= bit;
      // Bit p of the colour goes to plane 1 + p, after the mask. Colour 5 (binary 0101) therefore
      // sets its pixel in the mask, blue and green planes.
      for (int p = 0; p < 4; ++p)
        if (c >> p & 1) block[(1 + static_cast<std::size_t>(p)) * plane + at] |= bit;
    }
  return block;
}

class ProgramReader : public ::testing::Test {
 protected:

  // Must run before the other helpers, which use these pointers. Each object is built on the one
  // before it, and the members are declared in the same order, so they are destroyed in reverse
  // and none outlives what it was built on.
  void start(const std::filesystem::path& drive) {
    zav::machine::MachineOptions options;
    options.drive_a = drive;
    machine = std::make_unique<zav::machine::Machine>(options);
    pc98 = std::make_unique<zav::Pc98>(*machine);
    patterns = std::make_unique<zav::Patterns>(*pc98);
  }
  int16_t load(const std::string& name) {
    return zav::load_pattern_file(*patterns, ("A:\\" + name).c_str());
  }
  std::vector<uint8_t> block_of(uint16_t index) {
    const uint16_t size = patterns->table.size[index];
    // The size word holds the width in bytes in its high byte and the height in its low byte:
    // 0x0204 is 16x4 pixels, giving 5 * 2 * 4 = 40 bytes.
    std::vector<uint8_t> out(5u * (size >> 8) * (size & 0xFF));
    machine->read_block(patterns->table.block[index], 0, out);
    return out;
  }
  void expect_loaded(const PatternFile& file, uint16_t first_index) {
    const auto size = static_cast<uint16_t>(file.width / 8 << 8 | file.height);
    for (std::size_t p = 0; p < file.patterns.size(); ++p) {
      const auto index = static_cast<uint16_t>(first_index + p);
      // The size is asserted first because block_of takes its read length from it. A failure
      // leaves only this helper; the calling test goes on.
      ASSERT_EQ(patterns->table.size[index], size) << "pattern " << index;
      EXPECT_EQ(block_of(index), expected_block(file, p)) << "pattern " << index;
    }
  }

  std::unique_ptr<zav::machine::Machine> machine;
  std::unique_ptr<zav::Pc98> pc98;
  std::unique_ptr<zav::Patterns> patterns;
};

TEST_F(ProgramReader, LoadsWhatTheToolWrites) {
  TempFolder dir;
  const PatternFile with_palette = counting_file(16, 4, 3, 5, true);
  const PatternFile plain = counting_file(24, 3, 2, 0, false);
  write_file_atomically(dir.file("A.BFT"), write_pattern_file(with_palette));
  write_file_atomically(dir.file("B.BFT"), write_pattern_file(plain));
  start(dir.path());
  ASSERT_EQ(load("A.BFT"), 3);
  ASSERT_EQ(load("B.BFT"), 2);
  expect_loaded(with_palette, 0);
  // The second file's patterns follow the first file's three, so they start at index 3.
  expect_loaded(plain, 3);
  // The file without a palette was loaded last, so this also shows that loading it keeps the
  // earlier palette.
  for (std::size_t i = 0; i < 16; ++i) {
    const Rgb& want = (*with_palette.palette)[i];
    const zav::Rgb& got = pc98->current_palette[i];
    EXPECT_EQ((Rgb{got.red, got.green, got.blue}), want) << "palette entry " << i;
  }
}

TEST_F(ProgramReader, LoadsOurPatternSetWithEveryPatternInItsPlace) {
  start(PATTERN_SET_DIR);
  uint16_t index = 0;
  const char* names[] = {"zav16.bft", "zav24.bft", "zav32.bft", "zav48.bft", "zav64.bft"};
  const int sizes[] = {16, 24, 32, 48, 64};
  for (int f = 0; f < 5; ++f) {
    // The same file is read twice: here by the tool from the host folder, and below by the program
    // through drive A.
    const PatternFile file = load_pattern_file(std::string(PATTERN_SET_DIR) + "/" + names[f]);
    EXPECT_EQ(file.width, sizes[f]);
    EXPECT_EQ(file.first_number, index) << names[f] << " numbers its patterns from their index";
    ASSERT_EQ(load(names[f]), static_cast<int16_t>(file.patterns.size())) << names[f];
    expect_loaded(file, index);
    if (file.palette) {
      for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(pc98->current_palette[i].red, (*file.palette)[i].red);
    }
    // The running index ties the files together: each must begin at the number where the previous
    // one stopped, so the order of names matters.
    index = static_cast<uint16_t>(index + file.patterns.size());
  }
  EXPECT_EQ(index, 41);  // digits, sun and moon, columns, title, wanderers, erase block
}

}  // namespace
}  // namespace bfnt::test
