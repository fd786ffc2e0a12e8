/*
 * Checks filled boxes and opaque pattern draws by comparing the emulated graphics planes byte for
 * byte with precomputed contents. Most tests scribble known bytes over both pages, copy page 0,
 * edit the copy into the expected result, run the operation and compare all four planes, so a
 * stray write on that page shows. A fill has a fixed order: set_fill_color sets the mode and loads
 * the tiles, fill_box writes, and end_fill sends the closing 00h to port 7Ch.
 */
#include "patterns/block_fills.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "patterns/pattern_drawing.h"
#include "patterns_fixture.h"

namespace zav::test {
namespace {

using machine::TraceEvent;
constexpr std::size_t plane_size = machine::GraphicsVram::plane_size;

class FillsTest : public PatternsTest {
 protected:
  uint16_t add(const Picture& picture, int transparent = 0) {
    return load_picture(picture, transparent);
  }
};

TEST_F(FillsTest, SetFillColorWritesModeAndTilesWithInterruptsOff) {
  machine.set_trace(true);
  set_fill_color(pc98, 0xC8, 0x5);
  end_fill(pc98);
  const auto port = [](uint16_t number, uint8_t value, bool enabled) {
    return TraceEvent{TraceEvent::Kind::port_write, number, value, enabled};
  };
  // Colour 5 is 0101b, so the tiles, lowest plane first, are FFh, 00h, FFh, 00h. Mode and tiles go
  // out with interrupts off; the closing write comes after they are back on.
  EXPECT_EQ(machine.trace(),
            (std::vector<TraceEvent>{port(0x7C, 0xC8, false), port(0x7E, 0xFF, false),
                                     port(0x7E, 0x00, false), port(0x7E, 0xFF, false),
                                     port(0x7E, 0x00, false), port(0x7C, 0x00, true)}));
  EXPECT_TRUE(machine.interrupts_enabled());

  // An interrupt flag that was clear stays clear.
  machine.disable_interrupts();
  set_fill_color(pc98, 0x80, 0xF);
  EXPECT_FALSE(machine.interrupts_enabled());
  machine.enable_interrupts();
  end_fill(pc98);
}

TEST_F(FillsTest, FillBoxLinesAndColumns) {
  struct Case {
    const char* what;
    int16_t x1, y1, x2, y2;
    int first_line, last_line, first_column, last_column;  // what is filled; last < first: none
  };
  // x counts bytes (0 to 79), y counts lines, and both corners are included. Boxes partly outside
  // are cut, but reversed corners are not swapped: they fill nothing, and the loops below then
  // leave the expected bytes alone.
  const Case cases[] = {
      {"left strip", 0, 0, 7, 399, 0, 399, 0, 7},
      {"top strip", 8, 0, 79, 31, 0, 31, 8, 79},
      {"one byte", 5, 10, 5, 10, 10, 10, 5, 5},
      {"starts above the screen", 2, -30, 3, 5, 0, 5, 2, 3},
      {"ends below the screen", 2, 390, 3, 900, 390, 399, 2, 3},
      {"lines the wrong way round", 2, 20, 3, 19, 1, 0, 0, -1},
      {"columns the wrong way round", 3, 20, 2, 30, 1, 0, 0, -1},
      {"columns left of 0", -5, 50, 1, 50, 50, 50, 0, 1},
      {"columns right of 79", 78, 60, 200, 61, 60, 61, 78, 79},
      {"wholly left of 0", -9, 50, -2, 60, 1, 0, 0, -1},
      {"wholly right of 79", 80, 50, 90, 60, 1, 0, 0, -1},
      {"wholly below the screen", 0, 400, 79, 500, 1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scribble_pages();
    auto expected = page_bytes();
    for (int line = c.first_line; line <= c.last_line; ++line) {
      for (int column = c.first_column; column <= c.last_column; ++column) {
        for (std::size_t p = 0; p < 3; ++p) {  // colour 0, intensity left out (C8h)
          expected[p * plane_size + static_cast<std::size_t>(line * 80 + column)] = 0;
        }
      }
    }
    set_fill_color(pc98, 0xC8, 0);
    fill_box(pc98, c.x1, c.y1, c.x2, c.y2);
    end_fill(pc98);
    EXPECT_TRUE(page_bytes() == expected);
  }
}

TEST_F(FillsTest, FillBoxFollowsTheClipRectangle) {
  // A clip rectangle of lines 100 to 149.
  pc98.graphics_clip = GraphicsClip{100, 49, static_cast<uint16_t>(0xA800 + 5 * 100)};
  set_fill_color(pc98, 0x80, 0xF);  // tile write, all planes, colour 15
  fill_box(pc98, 0, 0, 0, 400);
  end_fill(pc98);
  for (int line = 0; line < 400; ++line) {
    EXPECT_EQ(plane(3)[static_cast<std::size_t>(line * 80)], line >= 100 && line <= 149 ? 0xFF : 0)
        << line;
  }
  // One that would reach past the window writes only what lies inside it.
  pc98.graphics_clip = GraphicsClip{0, 1000, 0xA800};
  scribble_pages();
  auto expected = page_bytes();
  for (std::size_t p = 0; p < 4; ++p) {
    for (std::size_t line = 300; line * 80 < plane_size; ++line) {
      expected[p * plane_size + line * 80] = 0xFF;
    }
  }
  set_fill_color(pc98, 0x80, 0xF);
  fill_box(pc98, 0, 300, 0, 1000);
  end_fill(pc98);
  EXPECT_TRUE(page_bytes() == expected);
}

TEST_F(FillsTest, OpaqueIgnoresTheLowBitsOfX) {
  const uint16_t index = add({"0123456789ABCDEF", "FEDCBA9876543210"});
  scribble_pages();
  draw_pattern_opaque(patterns, 8, 30, index);
  const auto at8 = page_bytes();
  // Scribbling again removes the first draw; otherwise a second draw that did nothing would pass.
  // Both 8 >> 3 and 13 >> 3 give byte column 1.
  scribble_pages();
  draw_pattern_opaque(patterns, 13, 30, index);
  EXPECT_TRUE(page_bytes() == at8);
  // Bytes 1 and 2 of lines 30 and 31, and nothing else, hold the pattern's planes.
  EXPECT_EQ(plane(0)[30 * 80 + 1], 0x55);
  EXPECT_EQ(plane(3)[30 * 80 + 2], 0xFF);
  EXPECT_EQ(plane(1)[31 * 80 + 1], 0xCC);
}

TEST_F(FillsTest, OpaqueShowsTransparentPixelsInColourZero) {
  const uint16_t index = add({"50A05555"}, 5);
  scribble_pages();
  const auto background = page_bytes();
  draw_pattern_opaque(patterns, 80, 2, index);
  const auto opaque = page_bytes();
  scribble_pages();
  draw_pattern(patterns, 80, 2, index);
  const auto masked = page_bytes();
  // Pixels 0 and 4 to 7 are the transparent 5 and come out as 0 here. Pixels 1 and 3 are real
  // zeros, which the masked draw paints too.
  const std::vector<int> colours{0, 0, 10, 0, 0, 0, 0, 0};
  for (std::size_t px = 0; px < 8; ++px) {
    const std::size_t pixel = 2 * 640 + 80 + px;
    EXPECT_EQ(colour_at(opaque, pixel), colours[px]) << px;
    const bool transparent = px == 0 || px >= 4;
    EXPECT_EQ(colour_at(masked, pixel), transparent ? colour_at(background, pixel) : colours[px])
        << px;
  }
}

TEST_F(FillsTest, OpaqueKeepsInsideTheWindows) {
  const uint16_t index = add(BfntFile::solid(16, 16, 15));
  struct Case {
    int16_t x, y;
  };
  for (const Case c : {Case{0, 405}, Case{-16, 0}, Case{0, -10}, Case{8, 32767}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    scribble_pages();
    auto expected = page_bytes();
    for (int l = 0; l < 16; ++l) {
      for (int b = 0; b < 2; ++b) {
        const int64_t offset = int64_t{80} * (c.y + l) + (c.x >> 3) + b;
        if (offset < 0 || offset >= static_cast<int64_t>(plane_size)) continue;
        for (std::size_t p = 0; p < 4; ++p) {
          expected[p * plane_size + static_cast<std::size_t>(offset)] = 0xFF;
        }
      }
    }
    draw_pattern_opaque(patterns, c.x, c.y, index);
    EXPECT_TRUE(page_bytes() == expected);
  }
  scribble_pages();
  const auto before = page_bytes();
  draw_pattern_opaque(patterns, 0, 0, 7);  // an empty entry
  EXPECT_TRUE(page_bytes() == before);
}

}  // namespace
}  // namespace zav::test
