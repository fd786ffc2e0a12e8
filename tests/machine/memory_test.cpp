// The address space: regions, wrap-around, and the block forms against their byte loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/chips/address_space.h"
#include "machine/chips/graphics_vram.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

TEST(AddressSpace, SegmentAndOffsetMeetInOneLinearAddress) {
  Machine m;
  m.write8(0x1234, 0x0005, 0xAB);
  // Both pairs name linear 12345h: 1234h * 16 + 0005h, and 1000h * 16 + 2345h. The RAM span is
  // indexed by that linear address, so the next check finds the byte without going through a
  // segment at all.
  EXPECT_EQ(m.read8(0x1000, 0x2345), 0xAB);
  EXPECT_EQ(m.memory().ram()[0x12345], 0xAB);
  // Past 1 MB the address wraps to the bottom of memory.
  m.write8(0xFFFF, 0x0010, 0x5C);
  EXPECT_EQ(m.read8(0x0000, 0x0000), 0x5C);
}

TEST(AddressSpace, WordsAreLittleEndianAndWrapWithinTheSegment) {
  Machine m;
  m.write16(0x2000, 0x0100, 0x1234);
  EXPECT_EQ(m.read8(0x2000, 0x0100), 0x34);
  EXPECT_EQ(m.read8(0x2000, 0x0101), 0x12);
  // The low byte goes to offset FFFFh and the high byte to offset 0000h of the same segment,
  // linear 20000h. Were the offset carried into the linear address, the high byte would land at
  // 30000h and the check at offset 0 would fail.
  m.write16(0x2000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(m.read8(0x2000, 0xFFFF), 0xEF);
  EXPECT_EQ(m.read8(0x2000, 0x0000), 0xBE);
  EXPECT_EQ(m.read16(0x2000, 0xFFFF), 0xBEEF);
}

TEST(AddressSpace, TextVideoMemoryHoldsCodesAndAttributes) {
  Machine m;
  m.write16(0xA000, 0x0000, 0x0041);
  m.write8(0xA200, 0x0000, 0xE1);
  EXPECT_EQ(m.memory().text_vram()[0], 0x41);
  EXPECT_EQ(m.memory().text_vram()[0x2000], 0xE1);
  m.write8(0xA000, 0x3FFF, 0x77);
  // A3FF0h + 0Fh is A3FFFh, the same last byte of text memory that A000:3FFF reached.
  EXPECT_EQ(m.read8(0xA3FF, 0x000F), 0x77);
}

TEST(AddressSpace, EmptyAddressesReadFFAndKeepNothing) {
  Machine m;
  for (uint16_t seg : {0xA400, 0xA7FF, 0xC000, 0xD000, 0xE800, 0xF000, 0xFFFE}) {
    m.write8(seg, 0x0000, 0x12);
    m.write16(seg, 0x0008, 0x3456);
    EXPECT_EQ(m.read8(seg, 0x0000), 0xFF) << seg;
    EXPECT_EQ(m.read16(seg, 0x0008), 0xFFFF) << seg;
  }
  // The intensity window only exists in 16-colour mode.
  m.write8(0xE000, 0x0000, 0x12);
  EXPECT_EQ(m.read8(0xE000, 0x0000), 0xFF);
  // Bit 0 of port 6Ah turns on 16-colour mode. The same write is then made twice, once on each
  // side of this line, so only the mode can explain why the second one is kept, in plane 3 of page
  // 0.
  m.out(0x6A, 0x01);
  m.write8(0xE000, 0x0000, 0x12);
  EXPECT_EQ(m.read8(0xE000, 0x0000), 0x12);
  EXPECT_EQ(m.vram().plane(0, 3)[0], 0x12);
}

TEST(AddressSpace, WindowEdgesReachTheNextRegion) {
  Machine m;
  m.out(0x6A, 0x01);
  // A800:FFFF is the last byte of the red window; B800:FFFF and E000:FFFF lie past the
  // windows.
  m.write8(0xA800, 0xFFFF, 0x42);
  // A8000h + FFFFh is B7FFFh. The red window starts at B0000h, so the byte sits at 7FFFh in plane
  // 1. A block form must therefore look for the region again when a run passes AFFFFh, even though
  // the segment stays the same.
  EXPECT_EQ(m.vram().plane(0, 1)[0x7FFF], 0x42);
  m.write8(0xB800, 0xFFFF, 0x43);
  EXPECT_EQ(m.read8(0xB800, 0xFFFF), 0xFF);
  m.write8(0xE000, 0xFFFF, 0x44);
  EXPECT_EQ(m.read8(0xE000, 0xFFFF), 0xFF);
  // C7FFFh and EFFFFh are outside the windows, but their low 15 bits are 7FFFh. These two checks
  // catch an address that is masked down to plane size before its region has been decided.
  EXPECT_EQ(m.vram().plane(0, 2)[0x7FFF], 0x00);
  EXPECT_EQ(m.vram().plane(0, 3)[0x7FFF], 0x00);
}

// Any address and any size, in every charger mode, stays inside the model. Run under the
// address sanitizer this shows that no access reaches host memory outside it.
TEST(AddressSpace, AccessesAnywhereAreHarmless) {
  Machine m;
  m.out(0x6A, 0x01);
  std::vector<uint8_t> data(300, 0xA5);
  std::vector<uint8_t> out(300);
  for (uint8_t mode : {0x00, 0x80, 0x8D, 0xC0, 0xCE, 0x8F}) {
    m.out(0x7C, mode);
    for (uint16_t seg : {0x0000, 0x9FFF, 0xA000, 0xA3FF, 0xA7FF, 0xA800, 0xAFFF, 0xB7FF, 0xBFFF,
                         0xC000, 0xE000, 0xE7FF, 0xF000, 0xFFFF}) {
      // The offsets sit just before, on and after 8000h and the end of the segment, so that
      // 300-byte runs cross window edges and wrap. Nothing in the loop is asserted; running to the
      // end is the result.
      for (uint16_t off : {0x0000, 0x7FF8, 0x7FFF, 0x8000, 0xFFF0, 0xFFFE, 0xFFFF}) {
        m.write16(seg, off, 0x1234);
        (void)m.read16(seg, off);
        m.write_block(seg, off, data);
        m.fill(seg, off, 0x5A, data.size());
        m.read_block(seg, off, out);
        // Ten rows of 30 bytes use up exactly the 300 bytes of data. Raising the width, the rows
        // or the source stride here needs a larger vector, or the call reads past its end.
        m.write_rows(seg, off, data.data(), 30, 10, 30, 0x1F00);
        m.fill_rows(seg, off, 0xFF, 30, 10, 0x7FF0);
      }
    }
  }
  m.out(0x7C, 0x00);
  m.read_block(0xFFFF, 0xFFF0, out);  // F_FFFF..., wrapping to RAM at 0000:0000
  EXPECT_EQ(out[0], 0xFF);
}

// ---- block forms against byte loops

struct BoxCase {
  const char* name;
  uint16_t segment, offset;
  // The destination stride may be smaller than the width, or zero. Rows then overlap, and with
  // read-modify-write the result depends on their being done in order, each seeing what the last
  // one left.
  std::size_t width, rows, dst_stride;
  // Bit 7 switches the charger on and bit 6 picks read-modify-write. A set bit among the low four
  // shuts its plane out: CEh ends in 1110b, so just plane 0 is written, while C0h writes all four.
  uint8_t mode;  // port 7Ch
  bool sixteen_colours = true;
  std::array<uint8_t, 4> tiles{0xFF, 0x00, 0xF0, 0x3C};  // blue, red, green, intensity
};

// Each box aims at a place where a fast path may have to stop. In "past 1 MB", 16 bytes of the
// first row lie at FFFF0h and the next 16 at 00000h. In "green window into the gap", eight bytes
// reach plane 2 and eight fall into empty space from C0000h on.
const BoxCase box_cases[] = {
    {"ram", 0x2000, 0x0010, 9, 5, 80, 0x00},
    {"ram into text", 0x9000, 0xFFF0, 32, 1, 0, 0x00},
    {"text into the gap", 0xA000, 0x3FF0, 32, 2, 8, 0x00},
    {"plane, charger off", 0xA800, 0x0000, 9, 400, 80, 0x00},
    {"charger off across blue/red", 0xA800, 0x7FC0, 40, 3, 80, 0x00},
    {"rmw one plane", 0xA800, 0x0003, 9, 400, 80, 0xCE},
    {"rmw four planes", 0xA800, 0x0005, 9, 400, 80, 0xC0},
    {"rmw four planes, tiles clear (a mask pass)", 0xA800, 0x0005, 9, 400, 80, 0xC0, true,
     {0x00, 0x00, 0x00, 0x00}},
    {"rmw one plane, tile all ones (a colour pass)", 0xA800, 0x0002, 3, 400, 80, 0xCB, true,
     {0x00, 0x00, 0xFF, 0x00}},
    {"rmw one plane, tile clear", 0xA800, 0x0002, 9, 40, 80, 0xCD},
    {"rmw 3-byte rows", 0xA800, 0x1F41, 3, 64, 80, 0xC0},
    {"rmw 20-byte rows", 0xA800, 0x0007, 20, 50, 80, 0xC8},
    {"rmw across the window edge", 0xA800, 0x7F60, 9, 6, 80, 0xC0},
    {"rmw through a line segment", 0xACCF, 0x0000, 72, 3, 80, 0xC2},
    {"rmw overlapping rows", 0xA800, 0x0100, 16, 8, 3, 0xC0},
    {"rmw same row again", 0xB000, 0x0200, 12, 4, 0, 0xC6},
    {"tile write four planes", 0xA800, 0x0010, 9, 100, 80, 0x80},
    {"tile write 3-byte rows", 0xB800, 0x0011, 3, 100, 80, 0x89},
    {"offset wraps in the segment", 0xA800, 0xFFF8, 16, 2, 0x7FF8, 0xC0},
    {"charger off, offset wraps", 0xA800, 0xFFF8, 16, 1, 0, 0x00},
    {"past 1 MB", 0xFFFF, 0x0000, 32, 2, 16, 0x00},
    {"intensity window, 8 colours", 0xE000, 0x0000, 9, 4, 80, 0x00, false},
    {"intensity window, 16 colours", 0xE000, 0x7FF0, 24, 2, 80, 0x00},
    {"intensity window rmw, 8 colours", 0xE000, 0x0000, 9, 4, 80, 0xC0, false},
    {"green window into the gap", 0xB800, 0x7FF8, 16, 2, 80, 0xC0},
};

// Deterministic noise, cheap enough to fill whole machines with.
uint8_t noise(std::size_t i, uint32_t salt) {
  // The salt merely shifts the sequence, so noise(0, 1) equals noise(1, 0), which is BBh. Two
  // areas with different salts still differ at the same index, which is what shows a byte written
  // to the wrong plane.
  return static_cast<uint8_t>(((i + salt) * 2654435761u) >> 13);
}

// Memory is filled through direct pointers and spans, and the ports are set last, so neither the
// charger nor the page choice can alter the noise. Salts 0 to 7 go to the planes, 9 to RAM and 10
// to text; the source bytes use 11.
void fill_with_noise(Machine& m, const BoxCase& c) {
  for (int page = 0; page < 2; ++page) {
    for (int k = 0; k < 4; ++k) {
      uint8_t* p = m.vram().plane(page, k);
      for (std::size_t i = 0; i < GraphicsVram::plane_size; ++i) {
        p[i] = noise(i, static_cast<uint32_t>(page * 4 + k));
      }
    }
  }
  std::span<uint8_t> ram = m.memory().ram();
  for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = noise(i, 9);
  std::span<uint8_t> text = m.memory().text_vram();
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = noise(i, 10);
  m.out(0x6A, c.sixteen_colours ? 0x01 : 0x00);
  m.out(0xA6, 1);
  m.out(0x7C, c.mode);
  // Port 7Eh takes one tile per write, plane 0 first, so all four must be sent to load a full set.
  for (uint8_t t : c.tiles) m.out(0x7E, t);
}

// Two machines in the same state: one is written byte by byte, the other with a block form.
struct TwinMachines {
  Machine bytes, fast;
  explicit TwinMachines(const BoxCase& c) {
    fill_with_noise(bytes, c);
    fill_with_noise(fast, c);
  }
  // Both pages are compared although the ports select page 1, so a stray write to page 0 shows
  // too. An ASSERT here leaves this method alone; the calling test goes on with its next case.
  void expect_same(const char* name) {
    for (int page = 0; page < 2; ++page) {
      for (int k = 0; k < 4; ++k) {
        const uint8_t* a = bytes.vram().plane(page, k);
        const uint8_t* b = fast.vram().plane(page, k);
        ASSERT_TRUE(std::equal(a, a + GraphicsVram::plane_size, b))
            << name << ": page " << page << " plane " << k;
      }
    }
    ASSERT_TRUE(std::ranges::equal(bytes.memory().ram(), fast.memory().ram())) << name;
    ASSERT_TRUE(std::ranges::equal(bytes.memory().text_vram(), fast.memory().text_vram())) << name;
  }
};

std::vector<uint8_t> pattern_bytes(std::size_t n) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = noise(i, 11);
  return v;
}

TEST(BlockForms, WriteRowsEqualsByteLoop) {
  for (const BoxCase& c : box_cases) {
    TwinMachines t(c);
    // Three unused bytes follow each source row, so a block form that confuses the source stride
    // with the width or the destination stride reads wrong bytes. With width 9 the rows start at
    // 0, 12 and 24.
    const std::size_t src_stride = c.width + 3;
    const std::vector<uint8_t> src = pattern_bytes(src_stride * c.rows);
    for (std::size_t r = 0; r < c.rows; ++r) {
      for (std::size_t i = 0; i < c.width; ++i) {
        // The cast wraps the offset at 64 KB: from FFF8h, byte 8 goes to offset 0000h of the same
        // segment. This loop defines the right answer for the block form.
        t.bytes.write8(c.segment, static_cast<uint16_t>(c.offset + r * c.dst_stride + i),
                       src[r * src_stride + i]);
      }
    }
    t.fast.write_rows(c.segment, c.offset, src.data(), c.width, c.rows, src_stride, c.dst_stride);
    t.expect_same(c.name);
  }
}

TEST(BlockForms, WriteBlockEqualsByteLoop) {
  for (const BoxCase& c : box_cases) {
    TwinMachines t(c);
    const std::vector<uint8_t> src = pattern_bytes(c.width * c.rows);
    for (std::size_t i = 0; i < src.size(); ++i) {
      t.bytes.write8(c.segment, static_cast<uint16_t>(c.offset + i), src[i]);
    }
    t.fast.write_block(c.segment, c.offset, src);
    t.expect_same(c.name);
  }
}

TEST(BlockForms, FillRowsAndFillEqualByteLoop) {
  for (const BoxCase& c : box_cases) {
    // As a read-modify-write mask, 00h changes no bit, FFh takes the whole tile and A5h mixes tile
    // and old bits. Each value starts from fresh twins.
    for (uint8_t value : {0x00, 0xFF, 0xA5}) {
      TwinMachines t(c);
      for (std::size_t r = 0; r < c.rows; ++r) {
        for (std::size_t i = 0; i < c.width; ++i) {
          t.bytes.write8(c.segment, static_cast<uint16_t>(c.offset + r * c.dst_stride + i), value);
        }
      }
      t.fast.fill_rows(c.segment, c.offset, value, c.width, c.rows, c.dst_stride);
      t.expect_same(c.name);

      // The second fill runs on the machines the first one left, which is sound because they have
      // just been compared. Starting five bytes later moves the run off the case's own alignment.
      for (std::size_t i = 0; i < c.width * 3; ++i) {
        t.bytes.write8(c.segment, static_cast<uint16_t>(c.offset + 5 + i), value);
      }
      t.fast.fill(c.segment, static_cast<uint16_t>(c.offset + 5), value, c.width * 3);
      t.expect_same(c.name);
    }
  }
}

TEST(BlockForms, ReadBlockEqualsByteLoop) {
  for (const BoxCase& c : box_cases) {
    Machine m;
    fill_with_noise(m, c);
    // The read modes: plain, compare (one plane, several, none), and read-modify-write.
    for (uint8_t mode : {0x00, 0x8D, 0x80, 0x8A, 0x8F, 0xC0}) {
      // This replaces the mode of the case. Of the compare modes, 8Dh looks at plane 1, 80h at all
      // four, 8Ah at planes 0 and 2, and 8Fh at none.
      m.out(0x7C, mode);
      for (uint8_t v : {0xFF, 0x0F, 0x00, 0x99}) m.out(0x7E, v);
      // The 13 extra bytes carry the read past the box and make the length odd or even regardless
      // of whole rows: 9 by 5 becomes 58.
      const std::size_t n = c.width * c.rows + 13;
      std::vector<uint8_t> expected(n), got(n);
      for (std::size_t i = 0; i < n; ++i) {
        expected[i] = m.read8(c.segment, static_cast<uint16_t>(c.offset + i));
      }
      m.read_block(c.segment, c.offset, got);
      EXPECT_EQ(got, expected) << c.name << " mode " << int(mode);
    }
  }
}

TEST(BlockForms, CopyingAPlaneOutAndBackThroughABuffer) {
  // The page copy's pattern: a plane into RAM and into the other page.
  Machine m;
  for (std::size_t i = 0; i < 32000; ++i) m.vram().plane(0, 2)[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> buffer(32000);
  // Port A6h picks the page the windows reach, so the same address B800:0000 reads plane 2 of page
  // 0 here and writes it in page 1 after the next switch.
  m.out(0xA6, 0);
  m.read_block(0xB800, 0, buffer);
  m.out(0xA6, 1);
  m.write_block(0xB800, 0, buffer);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), m.vram().plane(1, 2)));
}

}  // namespace
}  // namespace zav::machine
