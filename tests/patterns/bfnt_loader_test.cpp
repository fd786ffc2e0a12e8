/*
 * Feeds pattern files built in memory to load_pattern_file and checks the blocks, table, palette
 * and arena it leaves behind. file_of makes a valid file, a test extends or spoils it, and the
 * fixture writes it to drive A: and loads it. Loads through the fixture share one table, so a
 * second load in a test lands behind the entries of the first; the loops over good files make a
 * fresh Patterns so that each result is entry 0.
 */
#include "patterns/bfnt_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/firmware/dos.h"
#include "patterns_fixture.h"

namespace zav::test {
namespace {

// A 16 x 2 pattern whose pixels count through all sixteen colours on its first line.
const Picture counting{"0123456789ABCDEF", "FEDCBA9876543210"};

BfntFile file_of(std::vector<Picture> pictures, uint16_t dot_width = 16,
                 uint16_t dot_height = 2) {
  BfntFile f;
  f.dot_width = dot_width;
  f.dot_height = dot_height;
  f.last_number = static_cast<uint16_t>(pictures.size() - 1);
  f.patterns = std::move(pictures);
  return f;
}

// Sixteen entries of three bytes, running 1, 6, 11 and on up to 236. No value repeats, so swapped
// components or entries cannot compare equal.
std::vector<uint8_t> palette_bytes() {
  std::vector<uint8_t> p(48);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 5 + 1);
  return p;
}

// The check runs after refused loads too, so each early exit of the loader that a test reaches
// must close its file and drop its temporary blocks.
class LoaderTest : public PatternsTest {
 protected:
  // Checks that nothing of a load is left open or taken.
  void TearDown() override {
    EXPECT_EQ(machine.dos().open_files(), 0);
    EXPECT_EQ(pc98.arena.temp_top, pc98.arena.arena_base);
  }
};

// The planes of the counting pattern: line 0 has colours 0..15, line 1 15..0.
// Blue (bit 0) over 0..7 is 01010101 = 55h, over 8..15 also 55h; line 1 is AAh, AAh.
const std::vector<uint8_t> counting_planes{
    0x55, 0x55, 0xAA, 0xAA,   // blue
    0x33, 0x33, 0xCC, 0xCC,   // red
    0x0F, 0x0F, 0xF0, 0xF0,   // green
    0x00, 0xFF, 0xFF, 0x00};  // intensity

TEST_F(LoaderTest, FileLayouts) {
  struct Case {
    const char* what;
    std::vector<uint8_t> extension;
    uint16_t first_record_size;
    bool palette;
  };
  // A record takes three bytes besides its data, so {1, 2, 3} makes 6 and {9} makes 4. Without an
  // extension the size field has no meaning.
  const Case cases[] = {
      {"header only, first_record_size ignored", {}, 0x1234, false},
      {"extension only", record(0x20, {1, 2, 3}, 0), 6, false},
      {"palette only", {}, 0, true},
      {"extension, then palette", record(0x20, {9}, 0), 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Patterns fresh(pc98);
    pc98.current_palette = Palette16{};
    BfntFile f = file_of({counting});
    f.extension = c.extension;
    f.first_record_size = c.first_record_size;
    if (c.palette) f.palette = palette_bytes();
    write_file("A.BFT", f.bytes());
    ASSERT_EQ(load_pattern_file(fresh, "A:\\A.BFT"), 1);
    ASSERT_EQ(fresh.table.size[0], 0x0202);
    std::vector<uint8_t> block(5 * 4);
    machine.read_block(fresh.table.block[0], 0, block);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 4, block.end()), counting_planes);
    if (c.palette) {
      // Stored blue, red, green; kept red, green, blue.
      const auto raw = palette_bytes();
      for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(pc98.current_palette[i],
                  (Rgb{raw[3 * i + 1], raw[3 * i + 2], raw[3 * i]}));
      }
    } else {
      EXPECT_EQ(pc98.current_palette, Palette16{});
    }
  }
}

TEST_F(LoaderTest, PaletteEntryOrder) {
  BfntFile f = file_of({counting});
  f.palette.assign(48, 0);
  f.palette[0] = 0x10;
  f.palette[1] = 0x20;
  f.palette[2] = 0x30;
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(pc98.current_palette[0], (Rgb{0x20, 0x30, 0x10}));
}

TEST_F(LoaderTest, PixelByteHoldsLeftPixelHigh) {
  // 3Ch: colour 3 (blue, red) then colour 12 (green, intensity).
  BfntFile f = file_of({Picture{"3C000000"}}, 8, 1);
  ASSERT_EQ(load(f), 1);
  // Both pixels are opaque, so the mask is C0h. Colour 3 sets bit 7 of blue and red, colour 12
  // sets bit 6 of green and intensity; the six zeros are transparent.
  const auto block = block_bytes(0);
  EXPECT_EQ(block, (std::vector<uint8_t>{0xC0, 0x80, 0x80, 0x40, 0x40}));
}

// The extension is a chain in which each record gives the size of the next, and first_record_size
// that of the first. The search stops at a record 10h and takes the low four bits of its third
// data byte. A chain that ends early or does not fit the block gives colour 0, and the pattern
// still loads.
TEST_F(LoaderTest, TransparentColourSearch) {
  const auto colour_record = [](uint8_t byte3, uint16_t next) {
    return record(0x10, {0, 0, byte3}, next);
  };
  const auto join = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> extension;
    uint16_t first_record_size;
    int colour;
  };
  // In the third case the sizes run 5, 3, 6 and lead to colour 9. A next size of 0 ends the chain
  // even with a colour record behind it. In the last case 0Ch lies in the block but outside its
  // 3-byte record, so the answer is 0 and not 12.
  const Case cases[] = {
      {"first record", colour_record(0x05, 0xFFFF), 6, 5},
      {"high bits of byte 3 ignored", colour_record(0xF7, 0), 6, 7},
      {"behind two others",
       join({record(0x01, {1, 2}, 3), record(0x02, {}, 6), colour_record(0x09, 0)}), 5, 9},
      {"chain ends first", join({record(0x01, {1}, 0), colour_record(0x09, 0)}), 4, 0},
      {"no bytes remain after a record", record(0x01, {1, 2, 3}, 6), 6, 0},
      {"next record runs past the block",
       join({record(0x01, {}, 7), colour_record(0x09, 0)}), 3, 0},
      {"first record longer than the block", colour_record(0x09, 0), 7, 0},
      {"record shorter than 3 bytes", join({std::vector<uint8_t>{0x01, 0x00}, colour_record(4, 0)}),
       2, 0},
      {"colour record without its byte 3", join({record(0x01, {}, 3), record(0x10, {}, 0),
                                                 std::vector<uint8_t>{0x0C}}), 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Patterns fresh(pc98);
    // Pixel n has colour n, so the cleared mask bit tells which colour was found: 5 gives FFFFh &
    // ~0400h = FBFFh.
    BfntFile f = file_of({Picture{"0123456789ABCDEF"}}, 16, 1);
    f.extension = c.extension;
    f.first_record_size = c.first_record_size;
    write_file("T.BFT", f.bytes());
    ASSERT_EQ(load_pattern_file(fresh, "A:\\T.BFT"), 1);
    std::vector<uint8_t> mask(2);
    machine.read_block(fresh.table.block[0], 0, mask);
    // Exactly the pixel of the transparent colour is left out of the mask.
    const unsigned expected = 0xFFFFu & ~(0x8000u >> c.colour);
    EXPECT_EQ(mask[0] << 8 | mask[1], expected);
  }
}

TEST_F(LoaderTest, TransparentColourZeroAndFive) {
  const Picture picture{"05A50000"};
  {
    ASSERT_EQ(load(file_of({picture}, 8, 1)), 1);
    // Colour 0 is transparent; 5, 10 and 5 belong to the pattern.
    EXPECT_EQ(block_bytes(0), (std::vector<uint8_t>{0x70, 0x50, 0x20, 0x50, 0x20}));
  }
  {
    BfntFile f = file_of({picture}, 8, 1);
    // This load takes entry 1. Transparent pixels are stored as 0 in every plane, so the fives
    // vanish from blue and green as well as from the mask.
    f.extension = record(0x10, {0, 0, 5}, 0);
    f.first_record_size = 6;
    ASSERT_EQ(load(f), 1);
    // Colour 5 is transparent and reads 0; colour 0 and colour 10 belong to the pattern.
    EXPECT_EQ(block_bytes(1), (std::vector<uint8_t>{0xAF, 0x00, 0x20, 0x00, 0x20}));
  }
}

TEST_F(LoaderTest, TenPatternsTakeTheFirstTenIndices) {
  std::vector<Picture> pictures;
  for (int i = 0; i < 10; ++i) pictures.push_back(BfntFile::solid(8, 1, i + 1));
  BfntFile f = file_of(pictures, 8, 1);
  // The numbers in the header give a count, 109 - 100 + 1 = 10, and not places in the table.
  f.first_number = 100;
  f.last_number = 109;
  ASSERT_EQ(load(f), 10);
  EXPECT_EQ(patterns.table.next_index, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(patterns.table.size[i], 0x0101);
    EXPECT_EQ(block_bytes(static_cast<uint16_t>(i))[1], (i + 1) & 1 ? 0xFF : 0x00);
  }
  EXPECT_EQ(patterns.table.size[10], 0);
}

TEST_F(LoaderTest, EqualNumbersGiveOnePattern) {
  BfntFile f = file_of({counting});
  f.first_number = f.last_number = 7;
  EXPECT_EQ(load(f), 1);
}

TEST_F(LoaderTest, DataEndingInsideTheThirdPatternKeepsTwo) {
  BfntFile f = file_of({counting, counting, counting, counting});
  auto bytes = f.bytes();
  // 32 bytes of header, two patterns of 16 bytes (32 pixels, two a byte) and 5 bytes of the third.
  bytes.resize(32 + 2 * 16 + 5);
  write_file("SHORT.BFT", bytes);
  EXPECT_EQ(load("SHORT.BFT"), bad_data);
  EXPECT_EQ(patterns.table.next_index, 2);
  EXPECT_NE(patterns.table.size[1], 0);
  EXPECT_EQ(patterns.table.size[2], 0);

  ASSERT_EQ(load(file_of({counting})), 1);
  EXPECT_NE(patterns.table.size[2], 0);
  EXPECT_EQ(patterns.table.next_index, 3);
}

// The palette is taken before the patterns are read and is not put back when they fail. The first
// bytes 1, 6, 11 become red 6, green 11, blue 1.
TEST_F(LoaderTest, PaletteStaysWhenThePatternsFail) {
  BfntFile f = file_of({counting});
  f.palette = palette_bytes();
  auto bytes = f.bytes();
  bytes.pop_back();
  write_file("P.BFT", bytes);
  EXPECT_EQ(load("P.BFT"), bad_data);
  EXPECT_EQ(pc98.current_palette[0], (Rgb{6, 11, 1}));
  EXPECT_EQ(patterns.table.next_index, 0);
}

TEST_F(LoaderTest, RefusedFilesChangeNothing) {
  const Palette16 palette{Rgb{1, 2, 3}};
  pc98.current_palette = palette;
  // Starts from a valid file with a palette and applies one change. A file that fails in its
  // patterns leaves its palette behind, as the test above shows, so an unchanged palette means the
  // refusal came before that step.
  const auto with = [](auto change) {
    BfntFile f = file_of({counting});
    f.palette = palette_bytes();
    change(f);
    return f.bytes();
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t code;
  };
  auto short_header = with([](BfntFile&) {});
  short_header.resize(31);
  auto short_palette = with([](BfntFile&) {});
  short_palette.resize(32 + 47);
  // Width in bytes and height share the table's 16-bit size, a byte each, and 2048 dots would be
  // 256 bytes a line. 2040 x 52 passes both limits but needs 255 x 52 = 13,260 bytes a plane, and
  // five such planes exceed 65,535 bytes.
  const Case cases[] = {
      {"wrong magic", with([](BfntFile& f) { f.magic[4] = 0x1B; }), bad_data},
      {"dot_width 0", with([](BfntFile& f) { f.dot_width = 0; }), bad_data},
      {"dot_width not a multiple of 8", with([](BfntFile& f) { f.dot_width = 12; }), bad_data},
      {"dot_width above 2040", with([](BfntFile& f) { f.dot_width = 2048; }), bad_data},
      {"dot_height 0", with([](BfntFile& f) { f.dot_height = 0; }), bad_data},
      {"dot_height above 255", with([](BfntFile& f) { f.dot_height = 256; }), bad_data},
      {"last below first", with([](BfntFile& f) { f.first_number = 1; f.last_number = 0; }),
       bad_data},
      {"pattern above 13,107 bytes a plane",
       with([](BfntFile& f) { f.dot_width = 2040; f.dot_height = 52; }), bad_data},
      {"short header", short_header, bad_data},
      {"short palette block", short_palette, bad_data},
      {"empty file", {}, bad_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("BAD.BFT", c.bytes);
    EXPECT_EQ(load("BAD.BFT"), c.code);
    EXPECT_EQ(patterns.table.next_index, 0);
    EXPECT_EQ(patterns.table.size[0], 0);
    EXPECT_EQ(pc98.current_palette, palette);
  }
  EXPECT_EQ(load("MISSING.BFT"), file_not_found);
  EXPECT_EQ(patterns.table.next_index, 0);
  EXPECT_EQ(pc98.current_palette, palette);
}

TEST_F(LoaderTest, LargestPatternIsAccepted) {
  // 255 x 51 bytes a plane: 5 x 13,005 bytes in memory.
  BfntFile f;
  f.dot_width = 2040;
  f.dot_height = 51;
  f.patterns = {BfntFile::solid(2040, 51, 9)};
  ASSERT_EQ(load(f), 1);
  EXPECT_EQ(patterns.table.size[0], 0xFF33);
}

TEST_F(LoaderTest, TableStopsAt511) {
  // Entries 509, 510 and 511 are free, so three of the five patterns go in and stay, and the
  // fourth is refused.
  patterns.table.next_index = 509;
  std::vector<Picture> pictures(5, BfntFile::solid(8, 1, 3));
  const uint16_t bottom_before = [&] {
    // One block taken and given back, so that the arena exists and its bottom is known.
    const uint16_t b = block_alloc(machine, pc98.arena, 16);
    block_free(machine, pc98.arena, b);
    return pc98.arena.block_bottom;
  }();
  EXPECT_EQ(load(file_of(pictures, 8, 1)), no_table_entry);
  EXPECT_EQ(patterns.table.next_index, 512);
  EXPECT_NE(patterns.table.size[511], 0);
  // Three blocks of 2 paragraphs (5 bytes and a header); none for the refused fourth.
  EXPECT_EQ(pc98.arena.block_bottom, bottom_before - 3 * 2);
  EXPECT_EQ(set_pattern_entry(patterns, 512, 0x0101, 0x1234), no_table_entry);
}

TEST_F(LoaderTest, ClaimOf65536PatternsIsNotZero) {
  BfntFile f = file_of({counting, counting});
  // In 16 bits FFFFh - 0 + 1 wraps to 0, and a loader counting that way would read no pattern and
  // report no error. It has to go on past the two patterns present until the data runs out.
  f.first_number = 0;
  f.last_number = 0xFFFF;
  EXPECT_EQ(load(f), bad_data);  // the file ends after two of them
  EXPECT_EQ(patterns.table.next_index, 2);
}

TEST_F(LoaderTest, OutOfMemory) {
  // An arena of 16 paragraphs.
  pc98.arena = MemoryArena{0x2000, 0x2010, 0x2000, 0x2010, 0};
  {
    // 64 x 64: the read buffer alone needs 128 paragraphs.
    BfntFile f = file_of({BfntFile::solid(64, 64, 1)}, 64, 64);
    EXPECT_EQ(load(f), out_of_memory);
  }
  {
    // 8 x 8: the two buffers fit (2 x 2 paragraphs); a block of 40 bytes and its header
    // (4 paragraphs) fits three times in the 12 that remain, the fourth does not.
    std::vector<Picture> pictures(5, BfntFile::solid(8, 8, 1));
    EXPECT_EQ(load(file_of(pictures, 8, 8)), out_of_memory);
    EXPECT_EQ(patterns.table.next_index, 3);
  }
  {
    BfntFile f = file_of({counting});
    f.extension.assign(400, 0);  // 25 paragraphs of temporary block
    f.first_record_size = 3;
    EXPECT_EQ(load(f), out_of_memory);
  }
}

TEST_F(LoaderTest, ReplacingAnEntryGivesItsBlockBack) {
  ASSERT_EQ(load(file_of({counting})), 1);
  const uint16_t bottom = pc98.arena.block_bottom;
  const uint16_t block = patterns.table.block[0];
  const uint16_t other = block_alloc(machine, pc98.arena, 20);
  EXPECT_EQ(set_pattern_entry(patterns, 0, 0x0202, other), 0);
  EXPECT_EQ(patterns.table.next_index, 1);
  // A block's header is the paragraph just below it, and 0 in its first word marks the block free.
  EXPECT_EQ(machine.read16(block - 1, 0), 0);  // given back
  EXPECT_EQ(patterns.table.block[0], other);
  // The new block was taken below the old one, so freeing the old one leaves a hole above, and the
  // bottom stays at the new block's header.
  EXPECT_EQ(pc98.arena.block_bottom, other - 1);
  EXPECT_LT(pc98.arena.block_bottom, bottom);
}

}  // namespace
}  // namespace zav::test
