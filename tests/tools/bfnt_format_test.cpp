/*
 * Checks the BFNT reader and writer against each other and against fixed bytes, so that an error
 * made alike in both cannot hide behind a clean round trip. Most tests start from counting_file,
 * write it out, and either read it back or alter single bytes of the result before reading. The
 * offsets used follow from the layout: a 32-byte header, the extension block, an optional palette
 * of 48 bytes, then the patterns at two pixels per byte. Faults are expected as Error, with
 * messages that name the file and mostly the offset. The last test covers the file writing itself.
 */
#include "bfnt_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "tool_test_support.h"

namespace bfnt::test {
namespace {

TEST(BfntFormat, WriterRoundTripsThroughReader) {
  for (const bool palette : {false, true}) {
    for (const uint8_t transparent : {uint8_t{0}, uint8_t{5}, uint8_t{15}}) {
      const PatternFile file = counting_file(24, 5, 3, transparent, palette);
      FileDetails details;
      const PatternFile back = read_pattern_file(write_pattern_file(file), "x.bft", &details);
      EXPECT_TRUE(same_file(file, back)) << "palette " << palette << " transparent " << +transparent;
      EXPECT_TRUE(details.transparent_record);
      // counting_file numbers its patterns from 17, so three of them end at 17 + 3 - 1 = 19.
      EXPECT_EQ(details.last_number, 19);
      EXPECT_EQ(details.trailing_bytes, 0u);
    }
  }
}

TEST(BfntFormat, WriterLaysTheFileOutAsTheLoaderReadsIt) {
  PatternFile file = counting_file(8, 1, 2, 7, true);
  file.patterns[0] = {3, 12, 0, 1, 2, 4, 8, 15};
  const std::vector<uint8_t> bytes = write_pattern_file(file);
  // The parts start at 0, 32, 38 and 86: header, one 6-byte extension record, palette, and two
  // patterns of 8 pixels in 4 bytes each, 94 bytes in total.
  ASSERT_EQ(bytes.size(), 32u + 6 + 48 + 2 * 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "BFNT\x1A");
  EXPECT_EQ(bytes[5], 0x80);                       // palette block follows
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 8);          // dot width
  EXPECT_EQ(bytes[10] | bytes[11] << 8, 1);        // dot height
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 17);       // first number
  EXPECT_EQ(bytes[14] | bytes[15] << 8, 18);       // last number
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 6);        // extension size
  EXPECT_EQ(bytes[30] | bytes[31] << 8, 6);        // first record size
  EXPECT_EQ(bytes[32], 0x10);                      // transparent-colour record
  // Within the record the tag comes first and the colour sits at its fourth byte; the last two
  // bytes give the size of the next record.
  EXPECT_EQ(bytes[35], 7);
  EXPECT_EQ(bytes[36] | bytes[37] << 8, 0);        // no next record
  const Rgb& c1 = (*file.palette)[1];              // stored blue, red, green
  EXPECT_EQ(bytes[38 + 3], c1.blue);
  EXPECT_EQ(bytes[38 + 4], c1.red);
  EXPECT_EQ(bytes[38 + 5], c1.green);
  EXPECT_EQ(bytes[86], 0x3C);  // left pixel in the high nibble
  EXPECT_EQ(bytes[87], 0x01);
  EXPECT_EQ(bytes[88], 0x24);
  EXPECT_EQ(bytes[89], 0x8F);
}

// A header followed by an extension block and one 8 x 1 pattern.
std::vector<uint8_t> file_with_extension(const std::vector<uint8_t>& block, uint16_t first_record) {
  // Without a palette the pattern follows the extension directly, so the writer's own 6-byte
  // record can be cut out and another block put in its place. The size fields get a low byte
  // alone, which limits the block to 255 bytes.
  PatternFile file = counting_file(8, 1, 1);
  std::vector<uint8_t> bytes = write_pattern_file(file);
  bytes.erase(bytes.begin() + 32, bytes.begin() + 38);
  bytes.insert(bytes.begin() + 32, block.begin(), block.end());
  bytes[28] = static_cast<uint8_t>(block.size());
  bytes[29] = 0;
  bytes[30] = static_cast<uint8_t>(first_record);
  bytes[31] = 0;
  return bytes;
}

TEST(BfntFormat, ReaderFollowsTheExtensionChain) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    uint16_t first_record;
    uint8_t transparent;
    bool found;
  };
  // A record's size is not stored in itself but in the header or in the last two bytes of the
  // record before it. In the second case the bytes 6, 0 announce the 6-byte record behind; in the
  // third they are 0, 0, so the chain stops although a matching record follows. The colour is the
  // low four bits: F7h gives 7.
  const Case cases[] = {
      {"transparent record first", {0x10, 0, 0, 0xF7, 0, 0}, 6, 7, true},
      {"behind another record", {0x20, 1, 2, 6, 0, 0x10, 9, 9, 0x0C, 0, 0}, 5, 12, true},
      {"chain ends before it", {0x20, 1, 2, 0, 0, 0x10, 9, 9, 0x0C, 0, 0}, 5, 0, false},
      {"no such record", {0x21, 1, 0, 0}, 4, 0, false},
  };
  for (const Case& c : cases) {
    FileDetails details;
    const PatternFile f = read_pattern_file(file_with_extension(c.block, c.first_record), "x", &details);
    EXPECT_EQ(f.transparent, c.transparent) << c.what;
    EXPECT_EQ(details.transparent_record, c.found) << c.what;
  }
}

TEST(BfntFormat, ReaderRefusesBadFilesNamingTheFault) {
  // The valid file has 32 + 6 + 48 + 2 * 16 = 118 bytes. Dropping the last one leaves 117, which
  // is the offset reported inside pattern 1, counted from 0.
  const std::vector<uint8_t> good = write_pattern_file(counting_file(16, 2, 2, 0, true));
  const auto word = [](std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  struct Case {
    const char* fault;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Each case spoils one thing, except the size of 2040 x 255: both numbers pass their own limits
  // there and are refused for the pattern they make together.
  const Case cases[] = {
      {"x.bft: offset 20: file ends inside the 32-byte header", [](auto& b) { b.resize(20); }},
      {"x.bft: offset 0: not a BFNT file", [](auto& b) { b[4] = 0x1B; }},
      {"x.bft: offset 8: dot width 12 is not a multiple of 8", [&](auto& b) { word(b, 8, 12); }},
      {"x.bft: offset 8: dot width 2048", [&](auto& b) { word(b, 8, 2048); }},
      {"x.bft: offset 10: dot height 0 is not from 1 to 255", [&](auto& b) { word(b, 10, 0); }},
      {"x.bft: offset 14: last pattern number 16 is below the first, 17", [&](auto& b) { word(b, 14, 16); }},
      {"x.bft: offset 8: patterns of 2040 x 255 are too large",
       [&](auto& b) { word(b, 8, 2040), word(b, 10, 255); }},
      {"x.bft: offset 32: extension record of 9 bytes does not fit its block of 6 bytes",
       [&](auto& b) { word(b, 30, 9); }},
      {"x.bft: offset 32: transparent-colour record shorter than 4 bytes", [&](auto& b) { word(b, 30, 3); }},
      {"file ends inside the palette block", [](auto& b) { b.resize(32 + 6 + 20); }},
      {"x.bft: offset 117: file ends inside pattern 1 of 2", [](auto& b) { b.pop_back(); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    try {
      read_pattern_file(bytes, "x.bft");
      // Reached only when the reader throws nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.fault;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos)
          << "expected \"" << c.fault << "\", got \"" << e.what() << "\"";
    }
  }
}

TEST(BfntFormat, WriterRefusesWhatTheFormatCannotHold) {
  PatternFile f = counting_file(8, 2, 1);
  f.width = 12;
  EXPECT_THROW(write_pattern_file(f), Error);
  f = counting_file(8, 2, 1);
  f.patterns[0][3] = 16;
  EXPECT_THROW(write_pattern_file(f), Error);
  f = counting_file(8, 2, 1);
  f.patterns.clear();
  EXPECT_THROW(write_pattern_file(f), Error);
  f = counting_file(8, 2, 2);
  // Two patterns from FFFFh would end at 10000h, which does not fit the 16-bit last number.
  f.first_number = 0xFFFF;
  EXPECT_THROW(write_pattern_file(f), Error);
}

TEST(BfntFormat, AtomicWriteLeavesNoTemporaryBehind) {
  TempFolder dir;
  const std::vector<uint8_t> bytes = {1, 2, 3};
  write_file_atomically(dir.file("a.bin"), bytes);
  EXPECT_EQ(read_text(dir.file("a.bin")), std::string("\1\2\3"));
  EXPECT_EQ(dir.count(), 1u);
  // The folder "missing" does not exist, so the write has to fail, and the count shows that it
  // leaves nothing behind in the parent either.
  EXPECT_THROW(write_file_atomically(dir.file("missing/a.bin"), bytes), Error);
  EXPECT_EQ(dir.count(), 1u);
}

}  // namespace
}  // namespace bfnt::test
