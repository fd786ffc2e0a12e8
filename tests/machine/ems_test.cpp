// The expanded memory manager on interrupt 67h: detection, page accounting, handles, the region
// move with its checks, and the test hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "machine/firmware/ems_manager.h"
#include "machine/machine.h"
#include "plain_memory.h"

namespace zav::machine {
namespace {

// The status comes back in AH, where 0 means success. What BX and DX mean depends on the function:
// for 43h a page count goes in by BX and the handle comes out in DX.
Registers ems(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.dx = dx;
  m.interrupt(0x67, regs);
  return regs;
}

// A failed allocation is reported but does not stop the test, so the value returned is a handle
// only when the status is 0.
uint16_t allocate(Machine& m, uint16_t pages) {
  const Registers regs = ems(m, 0x4300, pages);
  EXPECT_EQ(regs.ah(), 0);
  return regs.dx;
}

// One end of a move, with its fields in the order they take in the record. The last one has two
// meanings, chosen by the type.
struct Side {
  uint8_t type;  // 0 conventional, 1 expanded
  uint16_t handle;
  uint16_t offset;
  uint16_t segment;  // or logical page
};

// Both helpers take the segment or page before the offset, the reverse of the fields' order, so
// the initializers swap them.
Side conventional(uint16_t segment, uint16_t offset) { return {0, 0, offset, segment}; }
Side expanded(uint16_t handle, uint16_t page, uint16_t offset) { return {1, handle, offset, page}; }

// Lays out the 18 bytes that function 57h reads: a four-byte length, then seven bytes for the
// source at 4 and seven for the destination at 11. Words are stored low byte first and some fall
// on odd offsets, so the record is built byte by byte. A length of 8000h becomes 00 80 00 00.
std::array<uint8_t, 18> record(uint32_t length, Side from, Side to) {
  std::array<uint8_t, 18> r{};
  for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(length >> (8 * i));
  const auto side = [&](std::size_t at, const Side& s) {
    r[at] = s.type;
    r[at + 1] = static_cast<uint8_t>(s.handle);
    r[at + 2] = static_cast<uint8_t>(s.handle >> 8);
    r[at + 3] = static_cast<uint8_t>(s.offset);
    r[at + 4] = static_cast<uint8_t>(s.offset >> 8);
    r[at + 5] = static_cast<uint8_t>(s.segment);
    r[at + 6] = static_cast<uint8_t>(s.segment >> 8);
  };
  side(4, from);
  side(11, to);
  return r;
}

// A move (AL = 0) or exchange (AL = 1) with the record placed in machine memory at DS:SI.
uint8_t move(Machine& m, uint32_t length, Side from, Side to, uint8_t al = 0) {
  const auto r = record(length, from, to);
  // Linear address 9020h, clear of the data that the tests put at segment 2000h and in the plane
  // windows.
  m.write_block(0x0900, 0x0020, r);
  Registers regs;
  regs.ax = static_cast<uint16_t>(0x5700 | al);
  regs.ds = 0x0900;
  regs.si = 0x0020;
  m.interrupt(0x67, regs);
  return regs.ah();
}

// Steps of 7 pass through all 256 byte values before repeating, and the i >> 8 term shifts every
// further 256 bytes by one. With seed 3, byte 0 is 3 and byte 256 is 4, so data misplaced by 256
// bytes does not compare equal.
std::vector<uint8_t> ramp(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

TEST(Ems, FoundByTheDeviceNameBehindVector67h) {
  Machine m;
  // Vector 67h lies at 67h * 4 = 19Ch, so its segment word is at 19Eh. A device driver's header
  // has its eight-character name at offset 0Ah of that segment.
  const uint16_t segment = m.read16(0, 0x19E);
  std::array<uint8_t, 8> name{};
  m.read_block(segment, 0x0A, name);
  EXPECT_EQ(std::string(name.begin(), name.end()), "EMMXXXX0");

  MachineOptions options;
  options.ems_pages = 0;
  Machine without(options);
  EXPECT_EQ(without.ems(), nullptr);
  EXPECT_EQ(without.read16(0, 0x19C), 0);
  EXPECT_EQ(without.read16(0, 0x19E), 0);
  std::array<uint8_t, 8> nothing{};
  // With the vector zero, a program making the same check reads from segment 0 and must not meet
  // the name there.
  without.read_block(0, 0x0A, nothing);
  EXPECT_NE(std::string(nothing.begin(), nothing.end()), "EMMXXXX0");
}

TEST(Ems, StatusFrameCountsAndVersion) {
  MachineOptions options;
  options.ems_pages = 40;
  Machine m(options);
  EXPECT_EQ(ems(m, 0x4000).ah(), 0);
  const Registers frame = ems(m, 0x4100);
  EXPECT_EQ(frame.ah(), 0);
  EXPECT_EQ(frame.bx, 0xC000);
  allocate(m, 8);
  const Registers counts = ems(m, 0x4200);
  // BX counts the free pages, 40 - 8 = 32, and DX all of them.
  EXPECT_EQ(counts.bx, 32);
  EXPECT_EQ(counts.dx, 40);
  const Registers version = ems(m, 0x4600);
  EXPECT_EQ(version.ah(), 0);
  // The version has one decimal digit in each half byte: 40h is 4.0.
  EXPECT_EQ(version.al(), 0x40);
  EXPECT_EQ(ems(m, 0x4400).ah(), 0x84);  // mapping is not offered
}

TEST(Ems, AllocationStatusCodes) {
  MachineOptions options;
  options.ems_pages = 16;
  Machine m(options);
  EXPECT_EQ(ems(m, 0x4300, 0).ah(), 0x89);
  // 87h means more pages than the manager has at all, 17 against 16. Below, 88h means more than
  // are free now: 7 are asked for when 10 of the 16 are taken.
  EXPECT_EQ(ems(m, 0x4300, 17).ah(), 0x87);
  const uint16_t h = allocate(m, 10);
  EXPECT_NE(h, 0);
  EXPECT_EQ(ems(m, 0x4300, 7).ah(), 0x88);
  EXPECT_EQ(m.ems()->free_pages(), 6);
  EXPECT_EQ(m.ems()->handle_bytes(h).size(), 10u * 16384);
  EXPECT_EQ(ems(m, 0x4500, 0, h).ah(), 0);
  EXPECT_EQ(m.ems()->free_pages(), 16);
  // A released handle is no longer valid, so freeing it again gives the same code as a handle that
  // was never given out.
  EXPECT_EQ(ems(m, 0x4500, 0, h).ah(), 0x83);  // twice
  EXPECT_EQ(ems(m, 0x4500, 0, 0).ah(), 0x83);
  EXPECT_EQ(ems(m, 0x4500, 0, 0xFFFF).ah(), 0x83);
}

TEST(Ems, HandlesRunOutBeforeThePages) {
  MachineOptions options;
  options.ems_pages = 512;
  Machine m(options);
  // One page each, so 258 of the 512 pages are still free when the next request fails; 85h
  // therefore speaks of handles, not of pages.
  for (int i = 0; i < 254; ++i) ASSERT_EQ(ems(m, 0x4300, 1).ah(), 0) << i;
  EXPECT_EQ(m.ems()->handles_in_use(), 254);
  EXPECT_EQ(ems(m, 0x4300, 1).ah(), 0x85);
}

TEST(Ems, RefusedAllocationsHook) {
  Machine m;
  // The status given here answers allocations until it is set back to 0, unlike the move hook,
  // which works once.
  m.ems()->refuse_allocations(0x80);
  EXPECT_EQ(ems(m, 0x4300, 1).ah(), 0x80);
  m.ems()->refuse_allocations(0);
  EXPECT_EQ(ems(m, 0x4300, 1).ah(), 0);
}

TEST(Ems, APlaneWindowGoesToExpandedMemoryAndBack) {
  Machine m;
  const uint16_t h = allocate(m, 8);
  const std::vector<uint8_t> blue = ramp(0x8000, 3);
  m.write_block(0xA800, 0, blue);  // charger off: the blue plane
  ASSERT_EQ(move(m, 0x8000, conventional(0xA800, 0), expanded(h, 2, 0)), 0);
  const std::vector<uint8_t> bytes = m.ems()->handle_bytes(h);
  // The move of 8000h bytes fills two 16 KB pages. It began at logical page 2, so the data lies
  // 32768 bytes into the handle.
  EXPECT_TRUE(std::equal(blue.begin(), blue.end(), bytes.begin() + 2 * 16384));

  // Clears the plane first, so that the comparison below can only succeed with bytes brought back
  // from expanded memory.
  m.fill(0xA800, 0, 0, 0x8000);
  ASSERT_EQ(move(m, 0x8000, expanded(h, 2, 0), conventional(0xA800, 0)), 0);
  std::vector<uint8_t> back(0x8000);
  m.read_block(0xA800, 0, back);
  EXPECT_EQ(back, blue);
}

TEST(Ems, TheConventionalSideGoesThroughTheCharger) {
  Machine m;
  const uint16_t h = allocate(m, 2);
  const std::vector<uint8_t> red = ramp(0x8000, 91);
  m.write_block(0xB000, 0, red);
  // Tile compare with only the red plane taking part and its tile FFh: reads give red.
  m.out(0x7C, 0x8D);
  for (int i = 0; i < 4; ++i) m.out(0x7E, 0xFF);
  // The source is the blue window, yet the bytes must be the red plane's: the move has to read as
  // the processor would, through the charger, and not straight from the plane.
  ASSERT_EQ(move(m, 0x8000, conventional(0xA800, 0), expanded(h, 0, 0)), 0);
  m.out(0x7C, 0x00);
  const std::vector<uint8_t> bytes = m.ems()->handle_bytes(h);
  EXPECT_TRUE(std::equal(red.begin(), red.end(), bytes.begin()));
}

TEST(Ems, AnOverlappingMoveWithinOneHandleIsIntactAndSays92h) {
  Machine m;
  const uint16_t h = allocate(m, 2);
  // 5000h bytes are more than one 4000h page, so the moves below cross a page boundary as well as
  // overlap.
  const std::vector<uint8_t> data = ramp(0x5000, 1);
  m.write_block(0x2000, 0, data);
  ASSERT_EQ(move(m, 0x5000, conventional(0x2000, 0), expanded(h, 0, 0x100)), 0);
  // Forward by 100h bytes over itself, across the page boundary.
  EXPECT_EQ(move(m, 0x5000, expanded(h, 0, 0x100), expanded(h, 0, 0x200)), 0x92);
  std::vector<uint8_t> bytes = m.ems()->handle_bytes(h);
  // 92h reports the overlap of a move that was still done in full. Copying upwards byte by byte
  // would overwrite source bytes before reading them and repeat the first 100h.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + 0x200));
  // And backward.
  EXPECT_EQ(move(m, 0x5000, expanded(h, 0, 0x200), expanded(h, 0, 0x80)), 0x92);
  bytes = m.ems()->handle_bytes(h);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + 0x80));
  // Regions that only touch do not overlap.
  EXPECT_EQ(move(m, 0x100, expanded(h, 0, 0), expanded(h, 0, 0x100)), 0);
}

TEST(Ems, MoveChecksAndTheirCodesMoveNothing) {
  Machine m;
  const uint16_t h = allocate(m, 2);
  const uint16_t other = allocate(m, 1);
  // A fill that differs from the zeros of the new pages, so that a move refused too late would
  // leave a trace in them.
  m.fill(0x2000, 0, 0x5A, 0x100);
  struct Case {
    uint32_t length;
    Side from, to;
    uint8_t status;
  };
  // Each case breaks one rule. 100001h is one byte over 1 MB; page 2 is one past the two pages of
  // h; offset 4000h is one past the end of a page. From 3FF8h, 10h bytes reach 4008h, beyond the
  // single page of the other handle. FFFFh:0000h is linear FFFF0h, so 20h bytes run 10h past 1 MB.
  const std::vector<Case> cases = {
      {0x100001, conventional(0x2000, 0), expanded(h, 0, 0), 0x96},
      {0x10, {2, 0, 0, 0x2000}, expanded(h, 0, 0), 0x98},
      {0x10, conventional(0x2000, 0), {1, 0, 0, 0}, 0x83},             // handle 0
      {0x10, conventional(0x2000, 0), expanded(77, 0, 0), 0x83},       // not allocated
      {0x10, conventional(0x2000, 0), expanded(h, 0, 0x4000), 0x95},
      {0x10, conventional(0x2000, 0), expanded(h, 2, 0), 0x8A},
      {0x10, conventional(0x2000, 0), expanded(other, 0, 0x3FF8), 0x93},
      {0x8001, expanded(other, 0, 0), conventional(0x2000, 0), 0x93},
      {0x20, conventional(0xFFFF, 0x0000), expanded(h, 0, 0), 0xA2},   // runs past 1 MB
      {0x20, expanded(h, 0, 0), conventional(0xFFFF, 0xFFF0), 0xA2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(move(m, c.length, c.from, c.to), c.status) << int{c.status};
  }
  const std::vector<uint8_t> bytes = m.ems()->handle_bytes(h);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
  // AL may only be 0 for a move or 1 for an exchange.
  EXPECT_EQ(move(m, 0x10, conventional(0x2000, 0), expanded(h, 0, 0), 0x02), 0x8F);
  EXPECT_EQ(move(m, 0, conventional(0x2000, 0), expanded(h, 0, 0)), 0);  // nothing to move
  // FFFF0h + 10h is exactly 100000h: the last byte is still below 1 MB, so this is allowed.
  EXPECT_EQ(move(m, 0x10, conventional(0xFFFF, 0), expanded(h, 0, 0)), 0);  // ends at 1 MB
}

TEST(Ems, TheFailNextMoveHookFailsOneMoveOnly) {
  Machine m;
  const uint16_t h = allocate(m, 1);
  m.fill(0x2000, 0, 0x77, 0x40);
  m.ems()->fail_next_move(0x80);
  EXPECT_EQ(move(m, 0x40, conventional(0x2000, 0), expanded(h, 0, 0)), 0x80);
  // The failed move must leave the page as it was, still zero; the same call then succeeds,
  // because the hook was used up.
  EXPECT_EQ(m.ems()->handle_bytes(h)[0], 0);
  EXPECT_EQ(move(m, 0x40, conventional(0x2000, 0), expanded(h, 0, 0)), 0);
  EXPECT_EQ(m.ems()->handle_bytes(h)[0], 0x77);
}

TEST(Ems, ExchangeSwapsAndRefusesOverlap) {
  Machine m;
  const uint16_t h = allocate(m, 1);
  m.fill(0x2000, 0, 0x11, 0x20);
  ASSERT_EQ(move(m, 0x20, conventional(0x2000, 0), expanded(h, 0, 0)), 0);
  m.fill(0x2000, 0, 0x22, 0x20);
  // Before this call the page holds 11h and conventional memory 22h. Looking at 1Fh, the last of
  // the 20h bytes, shows that the whole length was swapped.
  EXPECT_EQ(move(m, 0x20, conventional(0x2000, 0), expanded(h, 0, 0), 0x01), 0);
  EXPECT_EQ(m.read8(0x2000, 0x1F), 0x11);
  EXPECT_EQ(m.ems()->handle_bytes(h)[0x1F], 0x22);
  // 20h bytes at 0 and at 10h share 10h bytes. An exchange has no correct result there and is
  // refused with 97h, where a move goes ahead and says 92h.
  EXPECT_EQ(move(m, 0x20, expanded(h, 0, 0), expanded(h, 0, 0x10), 0x01), 0x97);
}

TEST(Ems, PageFrameBankSelection) {
  Machine m;
  m.write_block(0xB000, 0, ramp(16, 5));
  EXPECT_EQ(ems(m, 0x7001, 0).ah(), 0);
  EXPECT_EQ(ems(m, 0x7001, 1).ah(), 0);
  EXPECT_EQ(m.ems()->frame_bank(), 1);
  EXPECT_EQ(ems(m, 0x7001, 2).ah(), 0x8F);
  // The low byte alone would be a valid bank 0, so this shows that all of BX is checked.
  EXPECT_EQ(ems(m, 0x7001, 0x0100).ah(), 0x8F);
  EXPECT_EQ(ems(m, 0x7000, 0).ah(), 0x8F);
  std::vector<uint8_t> still(16);
  m.read_block(0xB000, 0, still);
  EXPECT_EQ(still, ramp(16, 5));  // graphics memory stays where it was
}

// Given a plain memory, the manager puts its device header and vector there, moves to and from
// that memory, and names the functions it does not model in the gaps it was given.
TEST(Ems, OnAPlainMemoryMovesThroughItAndNamesWhatItLacks) {
  test::PlainMemory memory;
  Unmodelled gaps;
  EmsManager ems(memory, gaps, 4);
  EXPECT_EQ(memory.read16(0, 0x67 * 4), EmsManager::entry_offset);
  EXPECT_EQ(memory.read16(0, 0x67 * 4 + 2), EmsManager::header_segment);
  std::array<uint8_t, 8> name{};
  memory.read_block(EmsManager::header_segment, 0x0A, name);
  EXPECT_EQ(std::string(name.begin(), name.end()), "EMMXXXX0");

  Registers regs;
  regs.ax = 0x4300;
  regs.bx = 1;
  // Calls the manager directly: there is no machine here to carry interrupt 67h to it, only the
  // memory that it was given.
  ems.call(regs);
  ASSERT_EQ(regs.ah(), 0);
  const uint16_t handle = regs.dx;
  const std::vector<uint8_t> data = ramp(300, 5);
  memory.write_block(0x2000, 0x0010, data);
  const auto r = record(300, conventional(0x2000, 0x0010), expanded(handle, 0, 0x100));
  memory.write_block(0x0900, 0x0020, r);
  regs = {};
  regs.ax = 0x5700;
  regs.ds = 0x0900;
  regs.si = 0x0020;
  ems.call(regs);
  EXPECT_EQ(regs.ah(), 0);
  const std::vector<uint8_t> bytes = ems.handle_bytes(handle);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + 0x100));

  regs = {};
  regs.ax = 0x4400;  // mapping a page: not modelled
  ems.call(regs);
  EXPECT_EQ(regs.ah(), EmsManager::bad_function);
  EXPECT_EQ(gaps.names(5), "int 67h AH=44h");
}

}  // namespace
}  // namespace zav::machine
