#include "pattern_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tool_test_support.h"

namespace bfnt::test {
namespace {

TEST(PatternSheet, ExportedSheetBuildsTheSameFile) {
  TempDir dir;
  for (const bool palette : {false, true}) {
    const PatternFile file = counting_file(16, 8, 11, 3, palette);
    const std::string png = dir.file(palette ? "with.png" : "without.png");
    write_indexed_png(png, export_pattern_sheet(file, file.palette.value_or(default_palette)));
    const IndexedImage image = read_indexed_png(png);
    EXPECT_EQ(image.palette.size(), 16u);
    EXPECT_TRUE(same_file(import_pattern_sheet(image, png, {}), file)) << "palette " << palette;
  }
}

TEST(PatternSheet, OptionsStandInForMissingSettings) {
  // A bare sheet from a paint program: two cells of 8 x 4, no tEXt chunks, 4 colours.
  IndexedImage image;
  image.width = 16;
  image.height = 4;
  image.pixels.resize(64);
  for (std::size_t i = 0; i < 64; ++i) image.pixels[i] = static_cast<uint8_t>(i % 4);
  image.palette = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  EXPECT_THROW(import_pattern_sheet(image, "bare.png", {}), Error);
  SheetSettings s;
  s.width = 8;
  s.height = 4;
  s.transparent = 2;
  s.first_number = 29;
  s.count = 1;
  const PatternFile f = import_pattern_sheet(image, "bare.png", s);
  EXPECT_EQ(f.patterns.size(), 1u);
  EXPECT_EQ(f.first_number, 29);
  EXPECT_EQ(f.transparent, 2);
  ASSERT_TRUE(f.palette);
  EXPECT_EQ((*f.palette)[3], (Rgb{70, 80, 90}));
  EXPECT_EQ((*f.palette)[4], (Rgb{0, 0, 0}));  // entries the PNG lacks are black
  EXPECT_EQ(f.pixel(0, 1, 1), 1);  // pixel (1, 1) of the picture: 16 + 1 = 17, 17 % 4
  s.palette = false;
  EXPECT_FALSE(import_pattern_sheet(image, "bare.png", s).palette);
}

TEST(PatternSheet, FaultsNameTheFileAndPlace) {
  TempDir dir;
  const std::string rgb = dir.file("rgb.png");
  write_rgb_png(rgb, RgbImage(16, 16));
  try {
    read_indexed_png(rgb);
    ADD_FAILURE() << "read a true-colour PNG";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("rgb.png: not an indexed-colour PNG"), std::string::npos);
  }
  write_text(dir.file("text.png"), "not a picture");
  EXPECT_THROW(read_indexed_png(dir.file("text.png")), Error);

  IndexedImage image = export_pattern_sheet(counting_file(8, 8, 2), default_palette);
  struct Case {
    const char* fault;
    SheetSettings settings;
    int colour_at_5;  // -1: leave the picture alone
  };
  const Case cases[] = {
      {"s.png: picture of 16 x 8 is not a whole number of 16 x 16 cells", {16, 16, {}, {}, {}, {}}, -1},
      {"s.png: pattern width 12", {12, 8, {}, {}, {}, {}}, -1},
      {"s.png: 3 patterns asked for, the picture has 2 cells", {{}, {}, {}, {}, 3, {}}, -1},
      {"s.png: transparent colour 16 is not 0 to 15", {{}, {}, 16, {}, {}, {}}, -1},
      {"s.png: pixel (5, 0) in the cell of pattern 17 has colour 16", {}, 16},
  };
  for (const Case& c : cases) {
    IndexedImage spoilt = image;
    if (c.colour_at_5 >= 0) spoilt.pixels[5] = static_cast<uint8_t>(c.colour_at_5);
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
  for (Pixels& p : f.patterns) std::fill(p.begin(), p.end(), uint8_t{9});
  f.patterns[1][0] = 0;  // one transparent pixel
  const RgbImage sheet = draw_contact_sheet(f, default_palette);
  const auto count = [&](uint32_t colour) {
    return std::count(sheet.pixels.begin(), sheet.pixels.end(), colour);
  };
  // Colour 9 is 0000AAh; at 8 x 8 a cell is magnified 8 times.
  EXPECT_EQ(count(0x0000AA), 3 * 64 * 64 - 64);
  EXPECT_EQ(count(0x808080) + count(0xA8A8A8), 64);
}

}  // namespace
}  // namespace bfnt::test
