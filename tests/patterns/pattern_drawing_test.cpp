/*
 * Draws patterns and compares graphics memory with a model worked out pixel by pixel, or with
 * bytes computed by hand. add loads a picture and keeps a copy with its transparent colour;
 * expected_after paints that copy into a snapshot of a page, which must equal the real page after
 * draw_pattern. Comparisons of whole pages start from scribbled pages, because on a blank page a
 * missing erase would go unseen. Other checks read the trace of port writes.
 */
#include "patterns/pattern_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/chips/graphic_charger.h"
#include "patterns_fixture.h"

namespace zav::test {
namespace {

using machine::TraceEvent;

class DrawingTest : public PatternsTest {
 protected:
  // Loads one picture as a pattern of its own file; its index.
  uint16_t add(const Picture& picture, int transparent = 0) {
    const uint16_t index = load_picture(picture, transparent);
    pictures.push_back({picture, transparent});
    return index;
  }

  // What a draw must leave: every pattern pixel that is not transparent takes its colour (blue
  // and red only in speed-up mode), counted through the window pixel by pixel, so that a line
  // past column 639 goes on in the next line.
  std::vector<uint8_t> expected_after(std::vector<uint8_t> page, uint16_t index, uint32_t x,
                                      uint32_t y, bool speedup = false) {
    const auto& [picture, transparent] = pictures[index];
    for (std::size_t l = 0; l < picture.size(); ++l) {
      for (std::size_t px = 0; px < picture[l].size(); ++px) {
        const int colour = BfntFile::digit(picture[l][px]);
        if (colour == transparent) continue;
        const uint64_t pixel = (uint64_t{y} + l) * 640 + x + px;
        if (pixel >= 8u * 32768) continue;
        set_colour(page, static_cast<std::size_t>(pixel), speedup ? colour & 3 : colour);
      }
    }
    return page;
  }

  // pictures[i] describes table entry i. This holds while a test loads its patterns through add
  // alone, starting from the empty table.
  std::vector<std::pair<Picture, int>> pictures;
};

const Picture mixed{"0123456789ABCDEF", "F00FF00F00000000", "5555AAAA0F0F0F0F"};

TEST_F(DrawingTest, PortWritesOfBothModes) {
  const uint16_t index = add(mixed);
  const auto port = [](uint16_t number, uint8_t value) {
    return TraceEvent{TraceEvent::Kind::port_write, number, value, true};
  };
  // C0h opens all four planes with a zero tile for each, which erases the pattern's shape. Then
  // the tile becomes FFh, and the low four bits of the mode shut planes out: CEh leaves blue, CDh
  // red, CBh green and C7h intensity. Writing 00h turns the charger off.
  const std::vector<TraceEvent> head{
      port(0x7C, 0xC0), port(0x7E, 0x00), port(0x7E, 0x00), port(0x7E, 0x00), port(0x7E, 0x00),
      port(0x7C, 0xCE), port(0x7E, 0xFF), port(0x7E, 0xFF), port(0x7E, 0xFF), port(0x7E, 0xFF),
      port(0x7C, 0xCD)};
  std::vector<TraceEvent> normal = head;
  normal.insert(normal.end(), {port(0x7C, 0xCB), port(0x7C, 0xC7), port(0x7C, 0x00)});
  // Speed-up mode erases in the same way but sets just blue and red, so the CBh and C7h passes are
  // missing.
  std::vector<TraceEvent> speedup = head;
  speedup.push_back(port(0x7C, 0x00));

  machine.set_trace(true);
  draw_pattern(patterns, 100, 50, index);
  EXPECT_EQ(machine.trace(), normal);
  machine.clear_trace();
  set_speedup_mode(patterns, true);
  draw_pattern(patterns, 101, 50, index);
  EXPECT_EQ(machine.trace(), speedup);
}

TEST_F(DrawingTest, PlacementAgainstThePixels) {
  const uint16_t narrow = add({"12345670", "0FEDCBA9"});  // W = 1
  const uint16_t wide = add(mixed);                     // W = 2
  const uint16_t keyed = add({"505050505A5A5A5A05050505", "555555550000000055555555"}, 5);
  struct Case {
    uint16_t index;
    uint16_t x, y;
  };
  // At x = 639 one pixel stays on the line and the rest go to the next. {narrow, 3, 399} runs past
  // the 400 displayed lines but stays in memory. {wide, 6, 408} loses its third line, which would
  // start at pixel 262,406, beyond the window.
  const Case cases[] = {
      {narrow, 0, 0},    {narrow, 7, 3},     {narrow, 8, 3},     {narrow, 3, 399},
      {wide, 13, 100},   {wide, 632, 10},    {wide, 639, 20},    {wide, 659, 10},
      {keyed, 1, 200},   {keyed, 624, 398},  {keyed, 637, 7},    {wide, 6, 408},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " at " + std::to_string(c.x) + ", " +
                 std::to_string(c.y));
    scribble_pages();
    const auto expected = expected_after(page_bytes(), c.index, c.x, c.y);
    const auto other_page = page_bytes(1);
    draw_pattern(patterns, c.x, c.y, c.index);
    EXPECT_TRUE(page_bytes() == expected);
    EXPECT_TRUE(page_bytes(1) == other_page);
    // A charger left on would turn later writes to graphics memory into charger operations, so
    // each draw must end with mode 0.
    EXPECT_EQ(machine.charger().registers().mode, 0);
  }
}

TEST_F(DrawingTest, OddPixelPositionsByteByByte) {
  const uint16_t white8 = add(BfntFile::solid(8, 1, 15));
  const uint16_t blue16 = add(BfntFile::solid(16, 1, 1));
  // x = 7, W = 1: the left pixel in column 7, the other seven in columns 8 to 14.
  draw_pattern(patterns, 7, 0, white8);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(plane(p)[0], 0x01);
    EXPECT_EQ(plane(p)[1], 0xFE);
    EXPECT_EQ(plane(p)[2], 0x00);
  }
  // x = 632, W = 2: eight pixels at 632 to 639, the other eight at 0 to 7 of the next line.
  draw_pattern(patterns, 632, 5, blue16);
  EXPECT_EQ(plane(0)[5 * 80 + 78], 0x00);
  EXPECT_EQ(plane(0)[5 * 80 + 79], 0xFF);
  EXPECT_EQ(plane(0)[6 * 80 + 0], 0xFF);
  EXPECT_EQ(plane(0)[6 * 80 + 1], 0x00);
  EXPECT_EQ(plane(1)[5 * 80 + 79], 0x00);
}

TEST_F(DrawingTest, PastTheRightEdgeIsTheNextLine) {
  const uint16_t index = add(mixed);
  scribble_pages();
  draw_pattern(patterns, 659, 10, index);
  const auto right = page_bytes();
  scribble_pages();
  draw_pattern(patterns, 19, 11, index);
  EXPECT_TRUE(page_bytes() == right);
}

TEST_F(DrawingTest, DrawingTwiceIsDrawingOnce) {
  const uint16_t index = add(mixed, 6);
  scribble_pages();
  draw_pattern(patterns, 333, 77, index);
  const auto once = page_bytes();
  draw_pattern(patterns, 333, 77, index);
  EXPECT_TRUE(page_bytes() == once);
}

TEST_F(DrawingTest, ColourZeroOfThePatternPaintsWhenAnotherIsTransparent) {
  const uint16_t index = add({"05050505"}, 5);
  scribble_pages();
  const auto before = page_bytes();
  draw_pattern(patterns, 16, 0, index);
  const auto after = page_bytes();
  for (std::size_t px = 0; px < 8; ++px) {
    // Even pixels have colour 0 but lie in the mask, so they are erased to 0. Odd pixels are the
    // transparent 5 and keep the background.
    EXPECT_EQ(colour_at(after, 16 + px), px % 2 == 0 ? 0 : colour_at(before, 16 + px)) << px;
  }
}

TEST_F(DrawingTest, SpeedupShowsOnlyBlueAndRed) {
  const uint16_t index = add({"F6F6F6F6"});
  const auto block = block_bytes(index);
  set_speedup_mode(patterns, true);
  scribble_pages();
  draw_pattern(patterns, 5, 9, index);
  for (std::size_t px = 0; px < 8; ++px) {
    // 15 & 3 = 3 and 6 & 3 = 2: green and intensity are erased with the rest but not set again.
    EXPECT_EQ(colour_at(page_bytes(), 9 * 640 + 5 + px), px % 2 == 0 ? 3 : 2) << px;
  }
  EXPECT_EQ(block_bytes(index), block);
  set_speedup_mode(patterns, false);
  draw_pattern(patterns, 5, 9, index);
  EXPECT_EQ(colour_at(page_bytes(), 9 * 640 + 5), 15);
}

TEST_F(DrawingTest, EmptyEntriesDrawNothing) {
  add(mixed);
  scribble_pages();
  const auto before = page_bytes();
  machine.set_trace(true);
  // 1 is the first empty entry, 511 the last of the table, and 512 and FFFFh lie past it. The
  // empty trace shows that the draw gives up before it programs the charger.
  for (const uint16_t index : {uint16_t{1}, uint16_t{511}, uint16_t{512}, uint16_t{0xFFFF}}) {
    draw_pattern(patterns, 40, 40, index);
  }
  EXPECT_TRUE(machine.trace().empty());
  EXPECT_TRUE(page_bytes() == before);
}

TEST_F(DrawingTest, NothingBeyondTheWindowChanges) {
  const uint16_t big = add(BfntFile::solid(64, 64, 13));
  struct Case {
    uint16_t x, y;
  };
  // Lines 409 and 410 end the window (32,768 bytes = 409.6 lines); far-off places draw nothing.
  for (const Case c : {Case{0, 380}, Case{600, 409}, Case{0, 410}, Case{65535, 0},
                       Case{0, 65535}, Case{65535, 65535}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    scribble_pages();
    const auto expected = expected_after(page_bytes(), big, c.x, c.y);
    const auto other_page = page_bytes(1);
    draw_pattern(patterns, c.x, c.y, big);
    EXPECT_TRUE(page_bytes() == expected);
    EXPECT_TRUE(page_bytes(1) == other_page);
  }
}

TEST_F(DrawingTest, DrawsOnThePageThatA6hSelects) {
  const uint16_t index = add(mixed);
  scribble_pages();
  const auto page0 = page_bytes(0);
  const auto expected = expected_after(page_bytes(1), index, 50, 60);
  machine.out(0xA6, 1);
  draw_pattern(patterns, 50, 60, index);
  EXPECT_TRUE(page_bytes(0) == page0);
  EXPECT_TRUE(page_bytes(1) == expected);
}

TEST_F(DrawingTest, AReplacedEntryDrawsItsNewPattern) {
  const uint16_t first = add(BfntFile::solid(8, 1, 1));
  const uint16_t second = add(BfntFile::solid(16, 2, 2));
  draw_pattern(patterns, 0, 0, first);
  // The first entry takes over the size and block of the second, so a draw that kept anything from
  // before would paint blue or one byte wide. Both entries now share a block, and replacing either
  // again would give it back while the other still uses it.
  EXPECT_EQ(set_pattern_entry(patterns, first, patterns.table.size[second],
                              patterns.table.block[second]),
            0);
  draw_pattern(patterns, 0, 10, first);
  EXPECT_EQ(plane(1)[10 * 80 + 1], 0xFF);  // red, two bytes wide
  EXPECT_EQ(plane(0)[10 * 80], 0x00);
}

}  // namespace
}  // namespace zav::test
