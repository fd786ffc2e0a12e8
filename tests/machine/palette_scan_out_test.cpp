// Palette registers in both modes, and what the scan-out shows through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "machine/chips/graphics_vram.h"
#include "bios_calls.h"
#include "machine/machine.h"
#include "machine/chips/palette_registers.h"
#include "machine/chips/scan_out.h"

namespace zav::machine {
namespace {

struct Screen {
  Machine m;
  // Scanned pixels are 00RRGGBBh, so a top byte of DEh marks a pixel the scan-out never wrote.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(640 * 400, 0xDEADBEEF);
  // The display must be on before anything is checked, since the scan-out is black without it.
  Screen() { test::switch_graphics_display(m, true); }
  // Puts colour c at pixel (x, y) of page 0.
  void plot(int x, int y, int c) {
    // Each line is 80 bytes of eight pixels. Pixel (100, 100) is byte 8000 + 12 = 8012, and its
    // bit is 80h >> 4 = 08h.
    const std::size_t at = static_cast<std::size_t>(y * 80 + x / 8);
    const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int k = 0; k < 4; ++k) {
      uint8_t& b = m.vram().plane(0, k)[at];
      // Clearing the bit matters as much as setting it: plotting over a pixel then replaces its
      // colour instead of merging the two numbers.
      b = static_cast<uint8_t>(((c >> k) & 1) != 0 ? b | bit : b & ~bit);
    }
  }
  uint32_t at(int x, int y) {
    m.scan_out(pixels);
    return pixels[static_cast<std::size_t>(y * 640 + x)];
  }
  // The number has to go out first, as the three levels apply to the colour chosen by A8h. This
  // holds in 16-colour mode only; in eight-colour mode the same four ports are the packed
  // registers.
  void set_level(int n, int red, int green, int blue) {
    m.out(0xA8, static_cast<uint8_t>(n));
    m.out(0xAC, static_cast<uint8_t>(red));
    m.out(0xAA, static_cast<uint8_t>(green));
    m.out(0xAE, static_cast<uint8_t>(blue));
  }
};

TEST(Palette, PowerOnIsBlack) {
  Screen s;
  for (int c = 0; c < 16; ++c) s.plot(c * 8, 0, c);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(s.at(c * 8, 0), 0u);
  s.m.out(0x6A, 0x01);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(s.at(c * 8, 0), 0u);
}

TEST(Palette, AnalogueLevelsReachTheScanOut) {
  Screen s;
  s.m.out(0x6A, 0x01);
  for (int c = 0; c < 16; ++c) {
    s.set_level(c, c, 15 - c, (c * 7) % 16);
    s.plot(c * 40 + 3, c * 20 + 1, c);
  }
  for (int c = 0; c < 16; ++c) {
    // A level times 17 spreads 0 to 15 over 0 to 255. Colour 9 has levels 9, 6 and 63 % 16 = 15,
    // which gives 9966FFh.
    const uint32_t want = static_cast<uint32_t>(c * 17) << 16 |
                          static_cast<uint32_t>((15 - c) * 17) << 8 |
                          static_cast<uint32_t>((c * 7) % 16 * 17);
    EXPECT_EQ(s.at(c * 40 + 3, c * 20 + 1), want) << "colour " << c;
  }
  // Only the low four bits of a level count; the number does not move on by itself.
  s.m.out(0xA8, 0x35);  // number 5
  s.m.out(0xAC, 0xF3);
  s.m.out(0xAC, 0x07);
  EXPECT_EQ(s.m.palette().state().analogue[5].red, 7);
  EXPECT_EQ(s.m.palette().state().number, 5);
  // Colour 6 still has the red level from the loop. Had the number advanced after the first write
  // to ACh, the 07h would have landed here.
  EXPECT_EQ(s.m.palette().state().analogue[6].red, 6);
}

TEST(Palette, EightColourRegistersArePackedAndHideIntensity) {
  Screen s;
  s.m.out(0x6A, 0x00);
  // The identity mapping.
  for (auto [port, value] : {std::pair{0xAE, 0x04}, {0xAC, 0x26}, {0xAA, 0x15}, {0xA8, 0x37}}) {
    s.m.out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
  }
  // Bit 0 of a digital colour is blue, bit 1 red and bit 2 green, so entry 5 is green with blue,
  // 00FFFFh.
  const uint32_t digital[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                               0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) s.plot(c, 5, c);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(s.at(c, 5), digital[c & 7]) << "colour " << c;
  // A8h holds colours 3 (high nibble) and 7 (low nibble).
  s.m.out(0xA8, 0x12);
  // After 12h, colour 3 shows digital 1 and colour 7 shows digital 2. Colour 15 follows colour 7,
  // since plane 3 is ignored in this mode.
  EXPECT_EQ(s.at(3, 5), digital[1]);
  EXPECT_EQ(s.at(7, 5), digital[2]);
  EXPECT_EQ(s.at(15, 5), digital[2]);
}

TEST(Palette, TheTwoPalettesAreKeptApart) {
  Screen s;
  s.plot(0, 0, 1);
  s.m.out(0x6A, 0x01);
  s.set_level(1, 15, 15, 15);
  s.m.out(0x6A, 0x00);
  s.m.out(0xAA, 0x40);  // digital colour 1 = green
  EXPECT_EQ(s.at(0, 0), 0x00FF00u);
  EXPECT_EQ(s.m.palette().state().analogue[1], (AnalogueLevel{15, 15, 15}));
  s.m.out(0x6A, 0x41);  // plasma/CRT switch: not a colour mode
  s.m.out(0x6A, 0x40);
  // Values 41h and 40h differ in bit 0 just as 01h and 00h do, so a test of that bit alone would
  // take 41h for the 16-colour switch.
  EXPECT_FALSE(s.m.palette().sixteen_colours());
  s.m.out(0x6A, 0x01);
  EXPECT_EQ(s.at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.m.palette().state().packed[1], 0x40);
}

TEST(ScanOut, BitSevenIsTheLeftmostPixel) {
  Screen s;
  s.m.out(0x6A, 0x01);
  s.set_level(9, 1, 2, 3);
  s.m.vram().plane(0, 0)[80 * 399 + 79] = 0x01;  // bottom-right pixel, colour 9
  s.m.vram().plane(0, 3)[80 * 399 + 79] = 0x01;
  // Bits in planes 0 and 3 make colour 1 + 8 = 9, and its levels 1, 2 and 3 become 17, 34 and 51.
  EXPECT_EQ(s.at(639, 399), (17u << 16) | (34u << 8) | 51u);
  EXPECT_EQ(s.at(638, 399), 0u);
}

TEST(ScanOut, BlackWhileTheGraphicsDisplayIsOff) {
  Screen s;
  s.m.out(0x6A, 0x01);
  s.set_level(15, 15, 15, 15);
  s.plot(100, 100, 15);
  EXPECT_EQ(s.at(100, 100), 0xFFFFFFu);
  test::switch_graphics_display(s.m, false);
  EXPECT_EQ(s.at(100, 100), 0u);
  EXPECT_EQ(s.pixels[0], 0u);
}


// Every pixel of planes of noise, in both modes, as each pixel's colour number names it.
TEST(ScanOut, EveryPixelIsItsColourNumbersColour) {
  Screen s;
  uint32_t state = 99;
  for (int k = 0; k < 4; ++k) {
    for (std::size_t i = 0; i < 80 * 400; ++i) {
      // The state runs on from plane to plane, so each gets different bytes. The top byte is used
      // because the low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      s.m.vram().plane(0, k)[i] = static_cast<uint8_t>(state >> 24);
    }
  }
  for (const bool sixteen : {true, false}) {
    s.m.out(0x6A, sixteen ? 0x01 : 0x00);
    for (int c = 0; c < 16; ++c) s.set_level(c, c, (c * 5) % 16, 15 - c);
    if (!sixteen) {
      // In eight-colour mode the set_level calls above went to the packed registers, so these
      // writes settle their final values. A8h, for one, gets the low byte of 168 * 7 = 1176, which
      // is 98h.
      for (uint8_t port : {0xA8, 0xAA, 0xAC, 0xAE}) s.m.out(port, static_cast<uint8_t>(port * 7));
    }
    // The table must be taken after the palette writes. The colour number of each pixel is then
    // worked out bit by bit below, apart from the scan-out's own conversion.
    const std::array<uint32_t, 16> colours = displayed_colours(s.m.palette());
    s.m.scan_out(s.pixels);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * 80 + x / 8);
        int n = 0;
        for (int k = 0; k < 4; ++k) n |= ((s.m.vram().plane(0, k)[at] >> (7 - x % 8)) & 1) << k;
        ASSERT_EQ(s.pixels[static_cast<std::size_t>(y * 640 + x)], colours[static_cast<std::size_t>(n)])
            << x << "," << y << (sixteen ? " 16 colours" : " 8 colours");
      }
    }
  }
}

// Kept from one scan-out to the next: only the lines whose plane bytes changed are converted
// again, and those that show a colour that changed, all of them when the switch changes, and a
// buffer gets only the lines it
// lacks; the picture is always the whole scan-out's.
TEST(ScanOut, KeptConvertsAndCopiesOnlyTheLinesThatChanged) {
  Screen s;
  s.m.out(0x6A, 0x01);
  for (int c = 0; c < 16; ++c) s.set_level(c, c, 15 - c, c / 2);
  ScanOut kept;
  std::vector<uint32_t> whole(640 * 400);
  // The reference is drawn anew on each call by the scan-out that keeps nothing, so a line the
  // kept one wrongly skipped shows as a difference.
  const auto same_as_whole = [&] {
    scan_out(s.m.vram(), s.m.palette(), s.m.graphics_display_on(), whole);
    return std::equal(whole.begin(), whole.end(), kept.picture().begin());
  };
  const auto update = [&] { return kept.update(s.m.vram(), s.m.palette(), s.m.graphics_display_on()); };
  EXPECT_EQ(update(), 400) << "the first converts all";
  EXPECT_EQ(update(), 0);
  // One entry per line records what the buffer holds. Starting from zeros, the first copy brings
  // all 400 lines; the same vector must go with the same buffer from then on.
  std::vector<uint64_t> held(400, 0);
  std::vector<uint32_t> buffer(640 * 400, 0xDEAD);
  kept.copy_to(buffer, held);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), kept.picture().begin()));

  s.plot(5, 10, 3);
  s.m.vram().plane(0, 3)[11 * 80 + 79] = 0x01;  // intensity only, line 11
  s.plot(639, 399, 15);
  EXPECT_EQ(update(), 3);
  EXPECT_TRUE(same_as_whole());
  std::fill(buffer.begin(), buffer.end(), 0xDEAD);  // what is copied shows
  kept.copy_to(buffer, held);
  for (int y = 0; y < 400; ++y) {
    // One pixel is enough to tell, because the leftmost pixel of these lines is colour 0, now
    // 00FF00h, which cannot be mistaken for DEADh.
    const bool copied = buffer[static_cast<std::size_t>(y) * 640] != 0xDEAD;
    EXPECT_EQ(copied, y == 10 || y == 11 || y == 399) << y;
  }
  EXPECT_EQ(buffer[10 * 640 + 5], kept.picture()[10 * 640 + 5]);

  // Planes stay untouched from here to the page switch, so each count comes from the palette
  // alone.
  s.set_level(3, 15, 15, 15);
  EXPECT_EQ(update(), 1) << "colour 3 is on line 10 only";
  EXPECT_TRUE(same_as_whole());
  s.set_level(9, 1, 2, 3);
  EXPECT_EQ(update(), 0) << "a colour shown nowhere";
  s.set_level(8, 1, 2, 3);
  s.set_level(15, 1, 2, 3);
  EXPECT_EQ(update(), 2) << "colour 8 on line 11, 15 on line 399";
  EXPECT_TRUE(same_as_whole());
  s.set_level(0, 1, 2, 3);
  EXPECT_EQ(update(), 400) << "the background is on every line";
  EXPECT_TRUE(same_as_whole());
  s.set_level(0, 0, 0, 0);
  EXPECT_EQ(update(), 400);
  s.m.out(0xA4, 1);  // page 1 on show: empty, but for line 0
  s.m.vram().plane(1, 1)[0] = 0x80;
  EXPECT_EQ(update(), 4) << "the lines where the pages differ: 0, 10, 11 and 399";
  EXPECT_TRUE(same_as_whole());
  test::switch_graphics_display(s.m, false);
  EXPECT_EQ(update(), 400);
  EXPECT_TRUE(same_as_whole());
  EXPECT_EQ(update(), 0) << "black stays black";
  test::switch_graphics_display(s.m, true);
  EXPECT_EQ(update(), 400);
  EXPECT_TRUE(same_as_whole());
}

}  // namespace
}  // namespace zav::machine
