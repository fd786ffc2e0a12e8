/*
 * Round-trips pattern files through PNG sheets and checks how damaged, incomplete or ambiguous
 * sheets are refused or warned about. Most tests take a PatternFile from counting_file, export it
 * to an IndexedImage, write that to a folder made for the test, read it back as a ColourImage and
 * import it, then compare the result with the start through same_file. save_as stands between
 * export and import: it writes the same picture in another pixel format, with its text chunks
 * placed and compressed as a case asks. Tests of missing settings and lost backgrounds skip the
 * disk and fill a ColourImage by hand. Faults arrive as Error exceptions and are matched on part
 * of their text.
 */
#include "pattern_sheets.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "tool_test_support.h"

namespace bfnt::test {
namespace {

// How a paint program may save a sheet.
// rgb16_off: each 16-bit sample one step off the 8-bit colour times 257 (v * 256 + FFh).
enum class Saved { indexed, indexed_reordered, rgb, rgb16, rgba, rgba16, rgb16_off };
// One text chunk for save_as to write. The compression value also picks the chunk type (tEXt, zTXt
// or iTXt), and after_image decides whether the chunk goes ahead of the pixel rows or behind them.
struct Chunk {
  std::string key, value;
  int compression;  // PNG_TEXT_COMPRESSION_NONE, _zTXt or PNG_ITXT_COMPRESSION_NONE
  bool after_image;
};

// Writes `sheet` (an exported pattern sheet) as `saved`, with the given text chunks. The
// reordered form keeps only the palette entries in use, in reverse order, as tools do that
// squeeze a palette. RGBA marks the transparent colour's pixels with alpha 0 and paints them a
// colour of no meaning.
void save_as(const std::string& path, const IndexedImage& sheet, uint8_t transparent, Saved saved,
             const std::vector<Chunk>& chunks) {
  FILE* out = std::fopen(path.c_str(), "wb");
  // A failed ASSERT leaves only save_as, so the calling test goes on and would then read a missing
  // or older file.
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point with a non-zero value, which the ASSERT
  // turns into a test failure. It must be set before the first libpng call that can fail on the
  // picture or its chunks.
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, out);
  const bool indexed = saved == Saved::indexed || saved == Saved::indexed_reordered;
  const bool alpha = saved == Saved::rgba || saved == Saved::rgba16;
  const int depth = saved == Saved::rgb16 || saved == Saved::rgba16 || saved == Saved::rgb16_off ? 16 : 8;
  const int channels = indexed ? 1 : alpha ? 4 : 3;
  png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width),
               static_cast<png_uint_32>(sheet.height), depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Maps a colour index of the sheet to its place in the palette written to the PNG. In the
  // reordered form, entries of unused colours stay 0 and are never looked up, as no pixel holds
  // them.
  std::vector<uint8_t> index_of(256);
  std::vector<png_color> colours;
  if (saved == Saved::indexed_reordered) {
    // Counting down gives the reverse order, and skipping unused colours closes the gaps. If a
    // sheet used only 0, 5 and 15, colour 15 would become index 0, 5 index 1 and 0 index 2. An
    // import that trusted the indices would then get wrong patterns, while one that goes by colour
    // value would not. The counter is a signed int so that it can pass below 0 and end the loop.
    for (int c = 255; c >= 0; --c)
      if (std::find(sheet.pixels.begin(), sheet.pixels.end(), c) != sheet.pixels.end()) {
        index_of[static_cast<std::size_t>(c)] = static_cast<uint8_t>(colours.size());
        const Rgb& rgb = sheet.palette[static_cast<std::size_t>(c)];
        colours.push_back({rgb.red, rgb.green, rgb.blue});
      }
  } else {
    // The other forms keep every entry at its own index. The RGB forms pass through here as well,
    // but use neither table.
    for (std::size_t c = 0; c < sheet.palette.size(); ++c) {
      index_of[c] = static_cast<uint8_t>(c);
      colours.push_back({sheet.palette[c].red, sheet.palette[c].green, sheet.palette[c].blue});
    }
  }
  if (indexed) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  std::vector<png_text> before, after;
  for (const Chunk& c : chunks) {
    png_text t{};
    t.compression = c.compression;
    // png_text has non-const pointers, hence the casts. They point into the strings of `chunks`,
    // which outlive both calls of png_set_text.
    t.key = const_cast<char*>(c.key.c_str());
    t.text = const_cast<char*>(c.value.c_str());
    t.text_length = c.value.size();
    (c.after_image ? after : before).push_back(t);
  }
  // Text set before png_write_info is written with the header, ahead of the image data.
  if (!before.empty()) png_set_text(png, info, before.data(), static_cast<int>(before.size()));
  png_write_info(png, info);
  // Bytes in one row: 8 pixels of RGBA at 16 bits take 8 * 4 * 16 / 8 = 64.
  const std::size_t row_bytes = static_cast<std::size_t>(sheet.width) * channels * depth / 8;
  std::vector<uint8_t> row(row_bytes);
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      const uint8_t c = sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)];
      if (indexed) {
        row[static_cast<std::size_t>(x)] = index_of[c];
        continue;
      }
      const Rgb& rgb = sheet.palette[c];
      // Only the alpha forms can mark a pixel as clear. Its red is replaced by 7 and its alpha by
      // 0, so the import has to go by the alpha, since the colour left there need not be in the
      // palette.
      const bool clear = alpha && c == transparent;
      const uint8_t samples[4] = {clear ? uint8_t{7} : rgb.red, rgb.green, rgb.blue,
                                  clear ? uint8_t{0} : uint8_t{255}};
      for (int k = 0; k < channels; ++k) {
        // Byte offset of sample k of pixel x. With 3 channels of 16 bits, the blue sample of pixel
        // 1 starts at (1 * 3 + 2) * 16 / 8 = 10. PNG stores 16-bit samples high byte first, so the
        // 8-bit value goes here and the low byte follows it.
        const std::size_t at = static_cast<std::size_t>((x * channels + k) * depth / 8);
        row[at] = samples[k];
        // v * 257, as tools widen 8 bits to 16
        if (depth == 16) row[at + 1] = saved == Saved::rgb16_off ? uint8_t{0xFF} : samples[k];
      }
    }
    png_write_row(png, row.data());
  }
  // Text added after the rows is written by png_write_end, which puts it behind the image data. A
  // reader that stops looking at text once the pixels begin would miss it.
  if (!after.empty()) png_set_text(png, info, after.data(), static_cast<int>(after.size()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// Turns each text entry of an exported sheet into a chunk, all with the same compression and on
// the same side of the image, so that a case can move the settings as one block.
std::vector<Chunk> settings_of(const IndexedImage& sheet, int compression, bool after_image) {
  std::vector<Chunk> chunks;
  for (const auto& [key, value] : sheet.text) chunks.push_back({key, value, compression, after_image});
  return chunks;
}

TEST(PatternSheet, ExportedSheetBuildsTheSameFile) {
  TempFolder dir;
  // Run once with a palette in the file and once without. A file without one is exported in the
  // default palette, yet must still come back equal to the original. The empty settings passed to
  // the import mean that everything has to come from the PNG itself.
  for (const bool palette : {false, true}) {
    const PatternFile file = counting_file(16, 8, 11, 3, palette);
    const std::string png = dir.file(palette ? "with.png" : "without.png");
    write_indexed_png(png, export_pattern_sheet(file, file.palette.value_or(default_palette)));
    const ColourImage image = read_colour_png(png);
    EXPECT_EQ(image.palette.size(), 16u);
    EXPECT_TRUE(same_file(import_pattern_sheet(image, png, {}), file)) << "palette " << palette;
  }
}

TEST(PatternSheet, ColoursAreTakenByValueFromAnyFormAndSettingsFromAnyChunk) {
  TempFolder dir;
  const PatternFile file = counting_file(8, 8, 5, 3, true);
  // The file is made with a palette, so the optional can be dereferenced here.
  const IndexedImage sheet = export_pattern_sheet(file, *file.palette);
  struct Case {
    Saved saved;
    int compression;
    bool after_image;
  };
  // Varies three things together: pixel format, chunk type and position of the chunks. The list is
  // a selection, not every combination, but each chunk type and both positions occur in it.
  const Case cases[] = {
      {Saved::indexed, PNG_TEXT_COMPRESSION_NONE, true},
      {Saved::indexed_reordered, PNG_TEXT_COMPRESSION_NONE, true},
      {Saved::indexed_reordered, PNG_TEXT_COMPRESSION_zTXt, false},
      {Saved::rgb, PNG_TEXT_COMPRESSION_zTXt, true},
      {Saved::rgb16, PNG_ITXT_COMPRESSION_NONE, true},
      {Saved::rgba, PNG_ITXT_COMPRESSION_zTXt, false},
      {Saved::rgba16, PNG_TEXT_COMPRESSION_NONE, true},
  };
  for (const Case& c : cases) {
    const std::string png = dir.file("saved.png");
    // Each case overwrites the same PNG, so it must be read back before the next one is saved.
    save_as(png, sheet, file.transparent, c.saved, settings_of(sheet, c.compression, c.after_image));
    const std::string what = "form " + std::to_string(static_cast<int>(c.saved)) + ", chunk " +
                             std::to_string(c.compression) + (c.after_image ? " after" : " before");
    // Catching the Error here labels the refusal with the form and chunk type, and lets the
    // remaining cases run.
    try {
      EXPECT_TRUE(same_file(import_pattern_sheet(read_colour_png(png), png, {}), file)) << what;
    } catch (const Error& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
  }
}

// What the build makes of a sheet, or the message it refuses it with.
std::string build_outcome(const std::string& png, const SheetSettings& settings = {}) {
  // Both reading and importing are inside the try, as a fault may be raised by either: a bad chunk
  // as well as a setting given twice. Warnings are not asked for, so they do not affect the
  // outcome.
  try {
    import_pattern_sheet(read_colour_png(png), png, settings);
    return "built";
  } catch (const Error& e) {
    return e.what();
  }
}

TEST(PatternSheet, DamagedDoubledAndInexactSettingsOrSamplesAreRefused) {
  TempFolder dir;
  const PatternFile file = counting_file(8, 8, 2, 3, true);
  const IndexedImage sheet = export_pattern_sheet(file, *file.palette);
  const std::vector<Chunk> settings = settings_of(sheet, PNG_TEXT_COMPRESSION_NONE, false);
  // The sheet's own settings come first and the extra chunks after them. An extra chunk can
  // therefore repeat a key that is already there.
  const auto with = [&](std::vector<Chunk> extra) {
    std::vector<Chunk> all = settings;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  // One bit of the CRC of the chunk that holds `key` flipped.
  const auto damage = [](const std::string& png, const std::string& key) {
    std::string bytes = read_text(png);
    const std::size_t type = bytes.find("tEXt" + key);
    ASSERT_NE(type, std::string::npos);
    // A PNG chunk is a 4-byte big-endian length, the 4-byte type, the data and a 4-byte CRC. Only
    // the low two length bytes are read, which is enough for chunks under 65536 bytes. With 18
    // bytes of data, the last CRC byte is at type + 4 + 18 + 3 = type + 25.
    const auto length = static_cast<std::size_t>(static_cast<uint8_t>(bytes[type - 2]) << 8 |
                                                 static_cast<uint8_t>(bytes[type - 1]));
    bytes[type + 4 + length + 3] = static_cast<char>(bytes[type + 4 + length + 3] ^ 0x10);
    write_text(png, bytes);
  };
  // The settings with `key` given as a zTXt chunk of 9 MB of text, before the image data.
  const auto too_large = [&](const std::string& key) {
    std::vector<Chunk> all = settings;
    // The ordinary chunk of that key is dropped first, so that the case tests the size and not a
    // setting given twice. For a key that is no setting, such as Comment, nothing is removed.
    std::erase_if(all, [&](const Chunk& c) { return c.key == key; });
    // Placed first, so that its offset is known: 8 bytes of signature, 25 of IHDR and 12 + 16 * 3
    // = 60 of PLTE put it at byte 93, as the expected message says. Compression keeps the file
    // small although the text is 9 MB.
    all.insert(all.begin(), {key, "8x8" + std::string(9'000'000, ' '), PNG_TEXT_COMPRESSION_zTXt, false});
    return all;
  };
  struct Case {
    const char* what;
    Saved saved;
    std::vector<Chunk> chunks;
    const char* damaged;  // the key whose chunk is damaged, or null
    // Text that must occur somewhere in what build_outcome returns. Some entries stop where a byte
    // number or a limit would follow, so that these are not pinned down.
    std::string outcome;
  };
  // A doubled setting is refused but a doubled comment is not, while a damaged chunk is refused
  // whichever of the two it holds. In the case one step off, a sample of 01h is saved as 01FFh
  // where 0101h would be exact; FFh becomes FFFFh, which is exact either way.
  const Case cases[] = {
      {"a damaged setting", Saved::indexed, settings, "bfnt-transparent",
       "s.png: bad PNG: the tEXt chunk \"bfnt-transparent\" at byte "},
      {"a damaged comment", Saved::rgb, with({{"Comment", "hello", PNG_TEXT_COMPRESSION_NONE, false}}),
       "Comment", "s.png: bad PNG: the tEXt chunk \"Comment\" at byte "},
      {"a setting before and after the image",
       Saved::indexed, with({{"bfnt-first", "5", PNG_TEXT_COMPRESSION_NONE, true}}), nullptr,
       "s.png: setting bfnt-first is given twice (\"17\" and \"5\"): keep one"},
      {"two comments", Saved::indexed,
       with({{"Comment", "a", PNG_TEXT_COMPRESSION_NONE, false},
             {"Comment", "b", PNG_TEXT_COMPRESSION_NONE, true}}), nullptr, "built"},
      {"16-bit samples one step off", Saved::rgb16_off, settings, nullptr,
       "s.png: pixel (0, 0) has the 16-bit colour #01FFFFFF00FF (alpha FFFF), which is none of "
       "the 8-bit colours times 257"},
      {"16-bit samples exact", Saved::rgb16, settings, nullptr, "built"},
      // libpng passes over a text chunk longer than it takes: a setting is then named, a
      // comment may go.
      {"a setting too large for libpng", Saved::indexed, too_large("bfnt-size"), nullptr,
       "s.png: bad PNG: the zTXt chunk \"bfnt-size\" at byte 93 is too large: libpng reads at most"},
      {"a comment too large for libpng", Saved::indexed, too_large("Comment"), nullptr, "built"},
  };
  for (const Case& c : cases) {
    const std::string png = dir.file("s.png");
    save_as(png, sheet, file.transparent, c.saved, c.chunks);
    // The damage is done to the finished file, since libpng writes a correct CRC for every chunk.
    if (c.damaged) damage(png, c.damaged);
    const std::string outcome = build_outcome(png);
    EXPECT_NE(outcome.find(c.outcome), std::string::npos)
        << c.what << ": expected \"" << c.outcome << "\", got \"" << outcome << "\"";
  }
}

TEST(PatternSheet, WithoutTheColoursSettingThePaletteComesFromTheOptionOrThePng) {
  TempFolder dir;
  const PatternFile file = counting_file(8, 8, 2, 0, true);
  const IndexedImage sheet = export_pattern_sheet(file, *file.palette);
  std::vector<Chunk> chunks = settings_of(sheet, PNG_TEXT_COMPRESSION_NONE, false);
  // Only the colours are taken away. Size, first number and the other settings stay, so that a
  // refusal can be put down to the palette alone.
  std::erase_if(chunks, [](const Chunk& c) { return c.key == "bfnt-colours"; });
  const std::string png = dir.file("s.png");

  // An RGB picture has no palette of its own, so with the setting gone nothing says which colour
  // has which index, and the import must ask for the option.
  save_as(png, sheet, 0, Saved::rgb, chunks);
  try {
    import_pattern_sheet(read_colour_png(png), png, {});
    ADD_FAILURE() << "an RGB sheet built with no colours to go by";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("give --palette"), std::string::npos) << e.what();
  }
  // The same PNG is accepted once the colours come in through the settings, and gives the original
  // file again.
  SheetSettings option;
  option.colours = file.palette;
  EXPECT_TRUE(same_file(import_pattern_sheet(read_colour_png(png), png, option), file));

  // An indexed sheet without the setting is read through its own palette's first 16 entries.
  save_as(png, sheet, 0, Saved::indexed, chunks);
  EXPECT_TRUE(same_file(import_pattern_sheet(read_colour_png(png), png, {}), file));
}

TEST(PatternSheet, OptionsStandInForMissingSettings) {
  // A bare sheet from a paint program: two cells of 8 x 4, no text chunks, 4 colours.
  ColourImage image;
  image.width = 16;
  image.height = 4;
  image.palette = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  // The index is i % 4, and since the width of 16 is a multiple of 4, every row repeats 0, 1, 2,
  // 3. Colours and indices are filled together because a ColourImage of an indexed PNG carries
  // both.
  for (std::size_t i = 0; i < 64; ++i) {
    const Rgb& c = image.palette[i % 4];
    image.pixels.push_back({c.red, c.green, c.blue, 255});
    image.indices.push_back(static_cast<uint8_t>(i % 4));
  }
  // Every setting that is missing is named at once.
  ColourImage rgb = image;
  // With palette and indices emptied, the image stands for an RGB sheet: it has colours but no
  // numbering for them, so the palette must be named as missing besides the size.
  rgb.palette.clear();
  rgb.indices.clear();
  for (const auto& [bare, message] :
       {std::pair{image, "bare.png: settings missing: give --size WIDTHxHEIGHT (the PNG has no "
                         "bfnt-size)"},
        std::pair{rgb, "bare.png: settings missing: give --size WIDTHxHEIGHT (the PNG has no "
                       "bfnt-size) and --palette FILE.bft with the set's colours"}}) {
    try {
      import_pattern_sheet(bare, "bare.png", {});
      ADD_FAILURE() << "built without a size";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  // The picture holds 16 / 8 = 2 cells, and a count of 1 takes the first and leaves the other out.
  SheetSettings s;
  std::vector<std::string> warnings;
  s.width = 8;
  s.height = 4;
  s.transparent = 2;
  s.first_number = 29;
  s.count = 1;
  const PatternFile f = import_pattern_sheet(image, "bare.png", s, &warnings);
  // Four entries: the palette may have been squeezed by a paint program.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("own palette of 4 entries"), std::string::npos) << warnings[0];
  EXPECT_EQ(f.patterns.size(), 1u);
  EXPECT_EQ(f.first_number, 29);
  EXPECT_EQ(f.transparent, 2);
  ASSERT_TRUE(f.palette);
  EXPECT_EQ((*f.palette)[3], (Rgb{70, 80, 90}));
  EXPECT_EQ((*f.palette)[4], (Rgb{0, 0, 0}));  // entries the PNG lacks are black
  EXPECT_EQ(f.pixel(0, 1, 1), 1);  // pixel (1, 1) of the picture: 16 + 1 = 17, 17 % 4
  EXPECT_EQ(f.pixel(0, 4, 0), 0);  // index 0 is black, as are entries 4 to 15: 0 wins
  // Turning the palette off leaves it out of the built file, although the picture has one.
  s.palette = false;
  EXPECT_FALSE(import_pattern_sheet(image, "bare.png", s).palette);
}

// A sheet that lost its settings keeps its cells' background, colour 15 here; built with the
// transparent colour 0 taken by default, the background would be drawn as opaque blocks.
TEST(PatternSheet, WarnsWhenTheCellsBackgroundIsNotTheTransparentColourTaken) {
  ColourImage image;
  image.width = 24;
  image.height = 8;
  image.palette.assign(default_palette.begin(), default_palette.end());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) {
      // Each cell is a 4 x 4 square of colour 4, at columns and rows 2 to 5, on a ground of colour
      // 15. All three top-left pixels are thus 15, which is what the warning counts.
      const uint8_t c = x % 8 >= 2 && x % 8 < 6 && y >= 2 && y < 6 ? 4 : 15;  // a square on 15
      image.indices.push_back(c);
      image.pixels.push_back({default_palette[c].red, default_palette[c].green, default_palette[c].blue, 255});
    }
  struct Case {
    std::optional<int> transparent;
    bool warns;
  };
  // Left unset, the transparent colour is taken as 0 and the warning is due. Giving 15 fits the
  // background, and giving 0 outright is a choice to be respected, so neither may warn.
  for (const Case& c : {Case{std::nullopt, true}, Case{15, false}, Case{0, false}}) {
    SheetSettings s;
    s.width = s.height = 8;
    s.transparent = c.transparent;
    std::vector<std::string> warnings;
    import_pattern_sheet(image, "lost.png", s, &warnings);
    // Only the last warning is searched, so the background warning has to come after any others.
    const bool warned = !warnings.empty() &&
                        warnings.back().find("3 of the 3 cells have colour 15 at their top-left "
                                             "pixel: if that is their background, give "
                                             "--transparent 15") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << c.transparent.value_or(-1) << ": "
                               << (warnings.empty() ? "no warning" : warnings.back());
  }
}

TEST(PatternSheet, FaultsNameTheFileAndPlace) {
  TempFolder dir;
  // The file has no PNG signature, and the reader must answer with an Error like any other fault.
  write_text(dir.file("text.png"), "not a picture");
  EXPECT_THROW(read_colour_png(dir.file("text.png")), Error);

  // Two patterns of 8 x 8 make a picture of 16 x 8. The cell at index 1 is pattern 18 in the
  // messages, as the numbering starts at 17.
  const PatternFile file = counting_file(8, 8, 2);
  IndexedImage sheet = export_pattern_sheet(file, default_palette);
  const std::string png = dir.file("s.png");
  write_indexed_png(png, sheet);
  const ColourImage image = read_colour_png(png);
  struct Case {
    const char* fault;
    SheetSettings settings;
    Rgba colour_at_13;  // pixel (5, 1) of the second cell; alpha 1: leave the picture alone
  };
  const Rgba same{0, 0, 0, 1};
  // The settings are filled by position: width, height and transparent colour come first and the
  // count is fifth, so a change in the order of the fields would change what the cases test. Width
  // 12 must be reported as a bad pattern width, although 16 is not a multiple of 12 either.
  const Case cases[] = {
      {"s.png: picture of 16 x 8 is not a whole number of 16 x 16 cells", {16, 16, {}, {}, {}, {}, {}}, same},
      {"s.png: pattern width 12", {12, 8, {}, {}, {}, {}, {}}, same},
      {"s.png: 3 patterns asked for, the picture has 2 cells", {{}, {}, {}, {}, 3, {}, {}}, same},
      {"s.png: transparent colour 16 is not 0 to 15", {{}, {}, 16, {}, {}, {}, {}}, same},
      {"s.png: cell 1 (pattern 18) pixel (5, 1), at (13, 1) of the picture: colour #123456 is "
       "none of the 16 colours of the palette (from bfnt-colours)", {}, {0x12, 0x34, 0x56, 255}},
      {"s.png: cell 1 (pattern 18) pixel (5, 1), at (13, 1) of the picture: colour #000000 with "
       "alpha 128 is partly transparent", {}, {0, 0, 0, 128}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that a spoilt pixel does not carry over to the next one.
    ColourImage spoilt = image;
    if (c.colour_at_13.alpha != 1) {
      // Row 1 of a picture 16 wide starts at 16, and column 13 is column 5 of the cell that starts
      // at 8. The indices would still hold the old colour there, so they are dropped and the
      // pixels alone count.
      spoilt.pixels[16 + 13] = c.colour_at_13;
      spoilt.indices.clear();
    }
    try {
      import_pattern_sheet(spoilt, "s.png", c.settings);
      ADD_FAILURE() << "accepted: " << c.fault;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos)
          << "expected \"" << c.fault << "\", got \"" << e.what() << "\"";
    }
  }
}

TEST(ContactSheet, ShowsEveryPatternInItsColoursWithTransparencyCheckered) {
  PatternFile f = counting_file(8, 8, 3, 0);
  // Every pixel gets the same opaque colour, which makes the expected counts simple products.
  for (Pixels& p : f.patterns) std::fill(p.begin(), p.end(), uint8_t{9});
  f.patterns[1][0] = 0;  // one transparent pixel
  const RgbImage sheet = draw_contact_sheet(f, default_palette);
  const auto count = [&](uint32_t colour) {
    return std::count(sheet.pixels.begin(), sheet.pixels.end(), colour);
  };
  // Colour 9 is 0000AAh; at 8 x 8 a cell is magnified 8 times.
  EXPECT_EQ(count(0x0000AA), 3 * 64 * 64 - 64);
  // The one transparent pixel becomes 8 * 8 = 64 pixels of checkering, shared between two greys.
  // The three cells of 64 x 64 lose just those, which leaves 12288 - 64 = 12224 in colour 9. Both
  // counts are exact, so nothing else on the sheet may be drawn in these colours.
  EXPECT_EQ(count(0x808080) + count(0xA8A8A8), 64);
}

}  // namespace
}  // namespace bfnt::test
