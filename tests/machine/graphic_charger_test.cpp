// The graphic charger as drawing, clearing and backing up the screen rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "machine/chips/graphic_charger.h"
#include "machine/chips/graphics_vram.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

constexpr std::array<uint16_t, 4> window = {0xA800, 0xB000, 0xB800, 0xE000};
// Known contents at offset 100h of the four planes of page 0.
constexpr std::array<uint8_t, 4> before = {0x0F, 0x33, 0x55, 0xC3};
constexpr std::array<uint8_t, 4> tiles = {0xFF, 0x00, 0xFF, 0x00};

struct ChargerMachine {
  Machine m;
  ChargerMachine() {
    m.out(0x6A, 0x01);  // 16-colour mode: the intensity window is decoded
    for (int k = 0; k < 4; ++k) m.vram().plane(0, k)[0x100] = before[static_cast<std::size_t>(k)];
  }
  void charger(uint8_t mode, const std::array<uint8_t, 4>& t = tiles) {
    m.out(0x7C, mode);
    for (uint8_t v : t) m.out(0x7E, v);
  }
  uint8_t plane(std::size_t k) { return m.vram().plane(0, static_cast<int>(k))[0x100]; }
};

TEST(GraphicCharger, WriteModesPerEnabledAndDisabledPlane) {
  struct Case {
    uint8_t mode;
    uint8_t data;
  };
  // Every combination of the three modes and plane-disable bits, through the blue window.
  for (uint8_t disabled = 0; disabled < 16; ++disabled) {
    for (const Case c : {Case{0x80, 0x5A}, Case{0xC0, 0x5A}, Case{0xC0, 0x00}, Case{0xC0, 0xFF}}) {
      ChargerMachine cm;
      const auto mode = static_cast<uint8_t>(c.mode | disabled);
      cm.charger(mode);
      cm.m.write8(0xA800, 0x100, c.data);
      for (std::size_t k = 0; k < 4; ++k) {
        uint8_t expected = before[k];
        if (((disabled >> k) & 1) == 0) {
          expected = (mode & 0x40) != 0
                         ? static_cast<uint8_t>((before[k] & ~c.data) | (tiles[k] & c.data))
                         : tiles[k];
        }
        EXPECT_EQ(cm.plane(k), expected)
            << "mode " << int(mode) << " data " << int(c.data) << " plane " << k;
      }
    }
  }
}

TEST(GraphicCharger, OffWritesOnlyTheAddressedPlane) {
  ChargerMachine cm;
  cm.charger(0x00);
  for (std::size_t k = 0; k < 4; ++k) cm.m.write8(window[k], 0x100, static_cast<uint8_t>(0xA0 + k));
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(cm.plane(k), 0xA0 + k);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(cm.m.read8(window[k], 0x100), 0xA0 + k);
}

TEST(GraphicCharger, WindowDoesNotMatterWhenOn) {
  // A tile write through the green window reaches the blue and red planes too.
  ChargerMachine cm;
  cm.charger(0x8C);  // tile mode, blue and red only
  cm.m.write8(0xB800, 0x100, 0x00);
  EXPECT_EQ(cm.plane(0), 0xFF);
  EXPECT_EQ(cm.plane(1), 0x00);
  EXPECT_EQ(cm.plane(2), before[2]);
  EXPECT_EQ(cm.plane(3), before[3]);
}

TEST(GraphicCharger, TileCompareReads) {
  struct Case {
    uint8_t mode;
    std::array<uint8_t, 4> tiles;
    uint8_t expected;
  };
  const Case cases[] = {
      // Only red takes part, tile FFh: a read gives the red plane itself.
      {0x8D, {0xFF, 0xFF, 0xFF, 0xFF}, before[1]},
      {0x8B, {0xFF, 0xFF, 0xFF, 0xFF}, before[2]},
      {0x87, {0xFF, 0xFF, 0xFF, 0xFF}, before[3]},
      {0x8E, {0xFF, 0xFF, 0xFF, 0xFF}, before[0]},
      // Tile 00h on one plane: the complement of that plane.
      {0x8D, {0xFF, 0x00, 0xFF, 0xFF}, static_cast<uint8_t>(~before[1])},
      // Every plane left out: FFh.
      {0x8F, {0x00, 0x00, 0x00, 0x00}, 0xFF},
      // All planes: 1 where the pixel's colour is the tiles' colour. Colour 5 (B + G) here.
      {0x80,
       {0xFF, 0x00, 0xFF, 0x00},
       static_cast<uint8_t>(before[0] & ~before[1] & before[2] & ~before[3])},
  };
  for (const Case& c : cases) {
    ChargerMachine cm;
    cm.charger(c.mode, c.tiles);
    for (uint16_t seg : window) {
      EXPECT_EQ(cm.m.read8(seg, 0x100), c.expected) << "mode " << int(c.mode) << " at " << seg;
    }
    // A compare read changes nothing.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(cm.plane(k), before[k]);
  }
}

TEST(GraphicCharger, TileCompareReadsPerEnabledAndDisabledPlane) {
  for (uint8_t disabled = 0; disabled < 16; ++disabled) {
    ChargerMachine cm;
    cm.charger(static_cast<uint8_t>(0x80 | disabled));
    // A bit is 1 where every plane taking part equals its tile there.
    uint8_t expected = 0xFF;
    for (std::size_t k = 0; k < 4; ++k) {
      if (((disabled >> k) & 1) == 0) expected &= static_cast<uint8_t>(~(before[k] ^ tiles[k]));
    }
    for (uint16_t seg : window) {
      EXPECT_EQ(cm.m.read8(seg, 0x100), expected) << "disabled " << int(disabled) << " at " << seg;
    }
  }
}

TEST(GraphicCharger, ReadModifyWriteReadsAreOrdinaryReadsOfTheAddressedPlane) {
  ChargerMachine cm;
  cm.charger(0xC0);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(cm.m.read8(window[k], 0x100), before[k]);
}

TEST(GraphicCharger, ModeWriteResetsTheTileIndex) {
  ChargerMachine cm;
  cm.m.out(0x7C, 0x80);
  cm.m.out(0x7E, 0x11);
  cm.m.out(0x7E, 0x22);
  cm.m.out(0x7C, 0x80);  // back to blue
  cm.m.out(0x7E, 0x33);
  EXPECT_EQ(cm.m.charger().registers().tiles, (std::array<uint8_t, 4>{0x33, 0x22, 0, 0}));
  // The index runs round after intensity.
  cm.m.out(0x7C, 0x80);
  for (uint8_t v : {0x01, 0x02, 0x03, 0x04, 0x05}) cm.m.out(0x7E, v);
  EXPECT_EQ(cm.m.charger().registers().tiles, (std::array<uint8_t, 4>{0x05, 0x02, 0x03, 0x04}));
}

TEST(GraphicCharger, OnlyOffsetWithinTheWindowCounts) {
  // Segment arithmetic that lands in another window still addresses the same plane offset.
  ChargerMachine cm;
  cm.charger(0xCE, {0xFF, 0xFF, 0xFF, 0xFF});  // RMW, blue only
  cm.m.write8(0xB000, 0x100, 0xF0);            // red window, offset 100h
  EXPECT_EQ(cm.plane(0), before[0] | 0xF0);
  EXPECT_EQ(cm.plane(1), before[1]);
}

TEST(GraphicCharger, SixteenBitAccessIsTwoBytes) {
  ChargerMachine cm;
  cm.m.vram().plane(0, 1)[0x101] = 0x00;
  cm.charger(0xCD, {0xFF, 0xFF, 0xFF, 0xFF});  // RMW, red only
  cm.m.write16(0xA800, 0x100, 0x8001);
  EXPECT_EQ(cm.plane(1), before[1] | 0x01);
  EXPECT_EQ(cm.m.vram().plane(0, 1)[0x101], 0x80);
  cm.charger(0x8D, {0xFF, 0xFF, 0xFF, 0xFF});  // compare reads of red
  EXPECT_EQ(cm.m.read16(0xA800, 0x100), (0x80 << 8) | (before[1] | 0x01));
}

TEST(GraphicCharger, IntensityWindowOnlyInSixteenColourMode) {
  ChargerMachine cm;
  cm.m.out(0x6A, 0x00);
  EXPECT_EQ(cm.m.read8(0xE000, 0x100), 0xFF);
  cm.m.write8(0xE000, 0x100, 0x00);
  cm.charger(0x80, {0, 0, 0, 0});
  cm.m.write8(0xE000, 0x100, 0x00);  // unmapped even with the charger on
  EXPECT_EQ(cm.plane(0), before[0]);
  EXPECT_EQ(cm.plane(3), before[3]);
  // Through A800h the intensity plane still takes tile writes.
  cm.m.write8(0xA800, 0x100, 0x00);
  EXPECT_EQ(cm.plane(3), 0x00);
}

TEST(GraphicCharger, AccessPageChoosesThePlanes) {
  ChargerMachine cm;
  cm.m.out(0xA6, 0x01);
  cm.charger(0x80, {0x11, 0x22, 0x33, 0x44});
  cm.m.write8(0xA800, 0x100, 0);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(cm.m.vram().plane(1, static_cast<int>(k))[0x100], 0x11 * (k + 1));
    EXPECT_EQ(cm.plane(k), before[k]);  // page 0 untouched
  }
}

TEST(GraphicCharger, EveryViewShowsAWriteOnceTheCallReturns) {
  // A view of the planes taken before the writes: each write must be in it as soon as the bus
  // call returns, as it is in the windows and in the picture on show.
  Machine m;
  GraphicsVram& v = m.vram();
  m.out(0x6A, 0x01);
  for (uint8_t n = 0; n < 16; ++n) {  // colour n grey at level n: 11h x n in each channel
    for (uint16_t port : {0xA8, 0xAA, 0xAC, 0xAE}) m.out(port, n);
  }
  const auto grey = [](uint32_t n) { return 0x111111u * n; };
  Registers show;
  show.set_ah(0x40);  // the BIOS's graphics display on
  m.interrupt(0x18, show);
  for (int k = 0; k < 4; ++k) std::memset(v.plane(0, k), 0xFF, 80);
  std::vector<uint32_t> picture(640 * 400);
  const auto picture_shows = [&](uint32_t colour) {
    m.scan_out(picture);
    return std::all_of(picture.begin(), picture.begin() + 8,
                       [&](uint32_t p) { return p == colour; });
  };
  ASSERT_TRUE(picture_shows(grey(15)));

  // A clear of all four planes by rows.
  const std::array<uint8_t, 2> ones = {0xFF, 0xFF};
  m.out(0x7C, 0xC0);
  for (int k = 0; k < 4; ++k) m.out(0x7E, 0x00);
  m.write_rows(0xA800, 0, ones.data(), 1, 2, 1, 80);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v.plane(0, k)[0], 0x00) << "plane " << k;
    EXPECT_EQ(v.plane(0, k)[80], 0x00) << "plane " << k;
  }
  EXPECT_TRUE(picture_shows(grey(0)));

  // The same clear and a set of the red plane in one batch.
  for (int k = 0; k < 4; ++k) v.plane(0, k)[1] = 0xFF;
  const PortWrite clear_outs[] = {{0x7C, 0xC0}, {0x7E, 0}, {0x7E, 0}, {0x7E, 0}, {0x7E, 0}};
  const PortWrite red_outs[] = {{0x7C, 0xCD}, {0x7E, 0xFF}, {0x7E, 0xFF}, {0x7E, 0xFF},
                                {0x7E, 0xFF}};
  const PortWrite off_outs[] = {{0x7C, 0x00}};
  const RowPass passes[] = {{clear_outs, ones.data()}, {red_outs, ones.data()}, {off_outs, nullptr}};
  m.write_passes({0xA800, 1, 1, 2, 1, 80}, passes);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v.plane(0, k)[1], k == 1 ? 0xFF : 0x00) << "plane " << k;
    EXPECT_EQ(m.read8(window[static_cast<std::size_t>(k)], 1), k == 1 ? 0xFF : 0x00) << "plane " << k;
  }
  m.scan_out(picture);
  EXPECT_EQ(picture[8], grey(2));
  EXPECT_EQ(m.charger().registers().mode, 0x00);
}

// A masked draw's passes, and what may come between them, done by rows on one machine, in
// batches on another and byte by byte on a third: every read, the picture on show and in the end
// video memory agree. Each source holds just the bytes that the box reads, is filled for the
// call and scribbled over as soon as it returns, as a caller may.
TEST(GraphicCharger, PassesByRowsAndInBatchesLeaveEveryByteAsTheirByteLoops) {
  enum class Step : uint8_t {
    mask,
    blue,
    red,
    green,
    intensity,
    colour,     // read-modify-write of all planes, tiles FFh and 00h by turns
    odd_tiles,  // read-modify-write of blue and green, tiles neither 00h nor FFh
    tile,       // tile mode
    plain,      // the charger off: a write of the blue plane alone
    read,
    other_box,
    page,
    look,
    off,
    poke
  };
  using enum Step;
  const std::vector<std::vector<Step>> cases = {
      {mask, blue, red, green, intensity, off},
      {mask, blue, red, off},  // speed-up mode: two planes left
      {mask, blue, read, red, green, intensity, off},
      {mask, blue, other_box, red, off},
      {mask, red, page, red, green, off},
      {mask, blue, look, red, green, intensity, off},
      {mask, blue, blue, red, off},   // a plane's pass twice
      {mask, mask, intensity, blue},  // no charger off at the end
      {mask, blue, off, poke},        // a plain write after the draw
      {mask, blue, mask, red, off},   // a clear after a set
      {blue, red, off},               // planes with no pass of their own
      {mask, colour, blue, off},      // planes cleared by different passes
      {mask, blue, odd_tiles, red, tile, green, plain, intensity, off},
      {mask, blue, red, green, intensity, blue, red, green, intensity, mask, blue, off},
  };
  // Every row width up to 17 bytes: the row loops take each width below 17 in a form of its own.
  // The mask and colour rows lie one plane after another or unevenly apart; with 130 rows the
  // wider boxes' rows span more than a source may; 3 bytes from row to row, the rows of the
  // wider boxes overlap.
  struct Box {
    std::size_t rows, uneven, dst_stride;
  };
  for (const Box box : {Box{40, 0, 80}, {40, 3, 80}, {130, 0, 80}, {40, 0, 3}}) {
    const std::size_t rows = box.rows;
    const std::size_t dst_stride = box.dst_stride;
    for (std::size_t width = 1; width <= 17; ++width) {
      const std::size_t stride = width + 1;
      const std::size_t span = (rows - 1) * stride + width;
      const auto source = [&](std::size_t k) { return k * stride * rows + k * k * box.uneven; };
      std::vector<uint8_t> data(source(5));
      uint32_t seed = 7;
      for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
      }
      for (const auto& steps : cases) {
        Machine by_rows, in_batches, by_bytes;
        const std::array<Machine*, 3> all = {&by_rows, &in_batches, &by_bytes};
        for (Machine* m : all) {
          m->out(0x6A, 0x01);
          for (int page = 0; page < 2; ++page) {
            for (int k = 0; k < 4; ++k) std::memset(m->vram().plane(page, k), 0x5A + k, 32000);
          }
        }
        const uint16_t offset = 80 * 30 + 17;
        // The batch so far: port writes for the next pass, and the passes, each with a source of
        // its own; done at a step that it cannot hold, and at the end.
        RowBox batch_box{0xA800, offset, width, rows, stride, dst_stride};
        std::vector<std::vector<PortWrite>> outs(1);
        std::vector<std::vector<uint8_t>> sources;
        const auto send_batch = [&] {
          std::vector<RowPass> passes;
          for (std::size_t p = 0; p < outs.size(); ++p) {
            passes.push_back({outs[p], p < sources.size() ? sources[p].data() : nullptr});
          }
          in_batches.write_passes(batch_box, passes);
          for (auto& src : sources) std::fill(src.begin(), src.end(), uint8_t{0xA5});
          outs.assign(1, {});
          sources.clear();
        };
        const auto port = [&](uint16_t number, uint8_t value) {
          by_rows.out(number, value);
          by_bytes.out(number, value);
          outs.back().push_back({number, value});
        };
        const auto charger = [&](uint8_t mode, std::array<uint8_t, 4> t) {
          port(0x7C, mode);
          for (uint8_t v : t) port(0x7E, v);
        };
        std::vector<uint8_t> reused(span);
        const auto pass = [&](const uint8_t* src, uint16_t at) {
          std::memcpy(reused.data(), src, span);
          by_rows.write_rows(0xA800, at, reused.data(), width, rows, stride, dst_stride);
          std::fill(reused.begin(), reused.end(), uint8_t{0xA5});
          if (at != batch_box.offset) {
            send_batch();
            batch_box.offset = at;
          }
          sources.emplace_back(src, src + span);
          outs.emplace_back();
          for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t i = 0; i < width; ++i) {
              by_bytes.write8(0xA800, static_cast<uint16_t>(at + r * dst_stride + i),
                              src[r * stride + i]);
            }
          }
        };
        const auto plane_data = [&](int plane) {
          return data.data() + source(static_cast<std::size_t>(plane + 1));
        };
        for (std::size_t n = 0; n < steps.size(); ++n) {
          const Step step = steps[n];
          if (step == mask) {
            charger(0xC0, {0x00, 0x00, 0x00, 0x00});
            pass(data.data(), offset);
          } else if (step <= intensity) {
            const int plane = static_cast<int>(step) - 1;
            charger(static_cast<uint8_t>(0xC0 | (0x0F & ~(1 << plane))), {0xFF, 0xFF, 0xFF, 0xFF});
            pass(plane_data(plane), offset);
          } else if (step == colour) {
            charger(0xC0, {0xFF, 0x00, 0xFF, 0x00});
            pass(plane_data(2), offset);
          } else if (step == odd_tiles) {
            charger(0xCA, {0x5A, 0xFF, 0x00, 0xC3});
            pass(plane_data(3), offset);
          } else if (step == tile) {
            charger(0x89, {0x12, 0x34, 0x56, 0x78});
            pass(plane_data(0), offset);
          } else if (step == plain) {
            port(0x7C, 0x00);
            pass(plane_data(1), offset);
          } else if (step == other_box) {
            pass(plane_data(0), static_cast<uint16_t>(offset + 3));
          } else if (step == page) {
            port(0xA6, 1);
          } else if (step == off) {
            port(0x7C, 0x00);
          } else {
            send_batch();  // the steps below see the machine from outside a batch
            if (step == read) {  // the red plane, not cleared yet by a pass of its own
              const auto at = static_cast<uint16_t>(offset + 80);
              const uint8_t expected = by_bytes.read8(0xB000, at);
              EXPECT_EQ(by_rows.read8(0xB000, at), expected) << "step " << n;
              EXPECT_EQ(in_batches.read8(0xB000, at), expected) << "step " << n;
            } else if (step == poke) {
              for (Machine* m : all) m->write8(0xB000, offset + 81, 0xFF);
            } else {
              std::vector<uint32_t> expected(640 * 400), picture(640 * 400);
              for (Machine* m : all) m->out(0xA4, static_cast<uint8_t>(m->access_page()));
              by_bytes.scan_out(expected);
              for (Machine* m : {&by_rows, &in_batches}) {
                m->scan_out(picture);
                EXPECT_EQ(picture, expected) << "step " << n;
              }
            }
          }
        }
        send_batch();
        for (Machine* m : {&by_rows, &in_batches}) {
          EXPECT_EQ(m->charger().registers().mode, by_bytes.charger().registers().mode);
          EXPECT_EQ(m->charger().registers().tiles, by_bytes.charger().registers().tiles);
          for (int page = 0; page < 2; ++page) {
            for (int k = 0; k < 4; ++k) {
              ASSERT_EQ(
                  std::memcmp(m->vram().plane(page, k), by_bytes.vram().plane(page, k), 32000), 0)
                  << (m == &by_rows ? "by rows" : "in batches") << ": case "
                  << &steps - cases.data() << " width " << width << " rows " << rows
                  << " uneven " << box.uneven << " apart " << dst_stride << " page " << page
                  << " plane " << k;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zav::machine
