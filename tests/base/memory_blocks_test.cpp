/*
 * Checks an arena that hands out emulated DOS memory in 16-byte paragraphs from both ends.
 * Temporary memory grows up from arena_base to temp_top and is released like a stack, while
 * persistent blocks grow down from arena_end to block_bottom; a request fails if the two would
 * cross. Each persistent block has a one-paragraph header below its data, holding a state word and
 * the segment of the next higher header, so the headers form an upward chain. Freed blocks inside
 * the chain are reused, and first_free names the lowest, or is 0 for none.
 */
#include "base/memory_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/bus.h"
#include "machine/machine.h"

namespace zav {
namespace {

// An arena over a known span (as DOS would hand it out), so that segments can be named.
class ArenaTest : public ::testing::Test {
 protected:
  // The span is 1000h paragraphs, 64 KB, so limits can be reached with one or two 16-bit byte
  // counts.
  static constexpr uint16_t base = 0x2000;
  static constexpr uint16_t end = 0x3000;

  // An empty arena has temp_top at its base and block_bottom at its end. Setting arena_base to a
  // nonzero value marks it as already created, so requests are served from this span.
  ArenaTest() {
    arena.arena_base = base;
    arena.temp_top = base;
    arena.arena_end = end;
    arena.block_bottom = end;
  }

  // The header lies one paragraph below the data segment that callers hold. Its first word is 1
  // for a block in use and 0 for a free one.
  uint16_t state(uint16_t data_segment) { return machine.read16(data_segment - 1, 0); }
  // The link at offset 2 holds a header segment, not a data segment; in the highest block it
  // equals arena_end.
  uint16_t next(uint16_t data_segment) { return machine.read16(data_segment - 1, 2); }
  // Header segments of the chain from block_bottom up to arena_end.
  std::vector<uint16_t> chain() {
    std::vector<uint16_t> out;
    // The cap of 100 entries ends the walk even if a broken link makes the chain loop.
    for (uint16_t b = arena.block_bottom; b < arena.arena_end && out.size() < 100;
         b = machine.read16(b, 2)) {
      out.push_back(b);
    }
    return out;
  }

  machine::Machine machine;
  MemoryArena arena;
};

TEST(ArenaCreate, TakesAllOfDosFreeMemoryAtTheFirstRequest) {
  machine::Machine machine;
  MemoryArena arena;
  EXPECT_EQ(arena.arena_base, 0);
  const int32_t segment = temp_alloc(machine, arena, 16);
  ASSERT_GT(segment, 0);
  EXPECT_EQ(segment, arena.arena_base);
  EXPECT_EQ(arena.temp_top, arena.arena_base + 1);
  EXPECT_GT(arena.arena_end, arena.arena_base);
  EXPECT_EQ(arena.block_bottom, arena.arena_end);
  EXPECT_EQ(arena.first_free, 0);

  // DOS has nothing left to give.
  machine::Registers regs;
  // DOS function 48h asks for BX paragraphs and sets carry on failure. Even one paragraph must be
  // refused once the arena has taken everything.
  regs.ax = 0x4800;
  regs.bx = 1;
  machine.interrupt(0x21, regs);
  EXPECT_TRUE(regs.carry);
}

TEST(ArenaCreate, NoDosMemoryFailsEveryRequest) {
  machine::MachineOptions options;
  options.dos_kb = 0;
  machine::Machine machine(options);
  MemoryArena arena;
  // The two allocators report failure differently: temp_alloc returns out_of_memory, the block
  // functions return segment 0. arena_base stays 0, so the arena still counts as not created.
  EXPECT_EQ(temp_alloc(machine, arena, 1), out_of_memory);
  EXPECT_EQ(block_alloc(machine, arena, 1), 0);
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 1), 0);
  EXPECT_EQ(arena.arena_base, 0);
}

TEST_F(ArenaTest, TempAllocRoundsUpToParagraphs) {
  struct Case {
    uint16_t bytes;
    uint16_t paragraphs;
  };
  // 65535 bytes need 4096 paragraphs, exactly the whole arena. Adding 15 to round up in 16 bits
  // would wrap to 14 and give 0 paragraphs, so the sum needs more width.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{65535, 4096}}) {
    arena.temp_top = base;
    EXPECT_EQ(temp_alloc(machine, arena, c.bytes), base) << c.bytes;
    EXPECT_EQ(arena.temp_top, base + c.paragraphs) << c.bytes;
  }
}

TEST_F(ArenaTest, TempAllocMayEndExactlyAtBlockBottom) {
  ASSERT_EQ(temp_alloc(machine, arena, 0xFFF0), base);  // 0FFFh paragraphs
  EXPECT_EQ(temp_alloc(machine, arena, 16), base + 0x0FFF);
  EXPECT_EQ(arena.temp_top, end);
  const MemoryArena before = arena;
  EXPECT_EQ(temp_alloc(machine, arena, 1), out_of_memory);
  EXPECT_EQ(arena.temp_top, before.temp_top);
}

TEST_F(ArenaTest, TempAllocNeverPassesTheTopOfMemory) {
  arena.arena_base = arena.temp_top = 0xE000;
  arena.arena_end = arena.block_bottom = 0xFFFF;
  EXPECT_EQ(temp_alloc(machine, arena, 0xFFFF), 0xE000);  // 1000h paragraphs
  EXPECT_EQ(temp_alloc(machine, arena, 0xFFF0), 0xF000);  // up to FFFFh exactly
  // Lowers the top into the middle of the second allocation, leaving 7FFh paragraphs below FFFFh.
  temp_release(arena, 0xF800);
  // 1000h more paragraphs would wrap round to 0800h, below block_bottom: still refused.
  EXPECT_EQ(temp_alloc(machine, arena, 0xFFFF), out_of_memory);
  EXPECT_EQ(arena.temp_top, 0xF800);
}

TEST_F(ArenaTest, TempReleaseGivesBackEverythingTakenAfter) {
  const int32_t first = temp_alloc(machine, arena, 100);
  temp_alloc(machine, arena, 200);
  temp_alloc(machine, arena, 300);
  // Releasing to the first segment drops the two later allocations with it, because the release
  // only needs the new top.
  temp_release(arena, static_cast<uint16_t>(first));
  EXPECT_EQ(arena.temp_top, base);
}

TEST_F(ArenaTest, BlockAllocSizes) {
  // A size of zero returns 0, just like a failure, and uses up no header.
  EXPECT_EQ(block_alloc(machine, arena, 0), 0);
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 0), 0);
  EXPECT_EQ(arena.block_bottom, end);

  const uint16_t one = block_alloc(machine, arena, 1);  // header and one paragraph of data
  EXPECT_EQ(one, end - 1);
  EXPECT_EQ(arena.block_bottom, end - 2);
  EXPECT_EQ(state(one), 1);
  EXPECT_EQ(next(one), end);

  // With its header the block takes 101h paragraphs below 2FFEh: the header is at 2EFDh and the
  // data at 2EFEh.
  const uint16_t big = block_alloc_paragraphs(machine, arena, 0x100);
  EXPECT_EQ(big, end - 2 - 0x101 + 1);
  EXPECT_EQ(next(big), end - 2);
}

TEST_F(ArenaTest, PersistentBlockMayStartExactlyAtTempTop) {
  temp_alloc(machine, arena, 0xFF00);  // 0FF0h paragraphs: 10h remain
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 0x10), 0);  // would need 11h
  // Fifteen paragraphs and the header fill the remaining 10h, so the header sits at temp_top
  // itself and the data one paragraph above.
  const uint16_t data = block_alloc_paragraphs(machine, arena, 0x0F);
  EXPECT_EQ(data, arena.temp_top + 1);
  EXPECT_EQ(arena.block_bottom, arena.temp_top);
  EXPECT_EQ(temp_alloc(machine, arena, 1), out_of_memory);
  // A zero-byte temporary request succeeds even in a full arena and returns the current top.
  EXPECT_EQ(temp_alloc(machine, arena, 0), arena.temp_top);
}

TEST_F(ArenaTest, FreeingTheLowestBlockGivesItsSpaceBack) {
  const uint16_t a = block_alloc(machine, arena, 100);
  const uint16_t bottom = arena.block_bottom;
  const uint16_t b = block_alloc(machine, arena, 500);
  // The lowest block is not kept as a free block: block_bottom moves up to the next header, so the
  // same request gets the same segment again.
  EXPECT_TRUE(block_free(machine, arena, b));
  EXPECT_EQ(arena.block_bottom, bottom);
  EXPECT_EQ(arena.first_free, 0);
  EXPECT_EQ(block_alloc(machine, arena, 500), b);
  EXPECT_NE(a, b);
}

TEST_F(ArenaTest, ThreeBlocksFreedMiddleThenLowest) {
  const uint16_t first = block_alloc(machine, arena, 160);
  const uint16_t middle = block_alloc(machine, arena, 160);
  const uint16_t lowest = block_alloc(machine, arena, 160);
  // The middle block cannot raise block_bottom while a lower one is in use, so it stays in the
  // chain marked free.
  EXPECT_TRUE(block_free(machine, arena, middle));
  EXPECT_EQ(arena.first_free, middle - 1);
  EXPECT_EQ(state(middle), 0);
  EXPECT_EQ(chain(), (std::vector<uint16_t>{uint16_t(lowest - 1), uint16_t(middle - 1),
                                            uint16_t(first - 1)}));

  // Freeing the lowest block also swallows the free one above it. Each block takes 11 paragraphs,
  // so block_bottom rises by 22 to the first block's header, and no free block is left at the
  // bottom.
  EXPECT_TRUE(block_free(machine, arena, lowest));
  EXPECT_EQ(arena.block_bottom, first - 1);
  EXPECT_EQ(arena.first_free, 0);
}

TEST_F(ArenaTest, FirstFitTakesWholeOrSplits) {
  struct Case {
    uint16_t freed_paragraphs;  // data paragraphs of the block that is given back
    uint16_t asked;
    bool split;
  };
  // Asked 10 needs 11 with the header; the freed block holds freed + 1 paragraphs.
  for (const Case c : {Case{10, 10, false}, Case{11, 10, false}, Case{12, 10, true}}) {
    arena = MemoryArena{base, end, base, end, 0};
    const uint16_t top = block_alloc_paragraphs(machine, arena, 5);
    const uint16_t hole = block_alloc_paragraphs(machine, arena, c.freed_paragraphs);
    block_alloc_paragraphs(machine, arena, 5);  // keeps the hole off the bottom
    ASSERT_TRUE(block_free(machine, arena, hole));
    ASSERT_EQ(arena.first_free, hole - 1);

    const uint16_t got = block_alloc_paragraphs(machine, arena, c.asked);
    EXPECT_EQ(got, hole) << c.freed_paragraphs;
    EXPECT_EQ(state(got), 1);
    if (c.split) {
      // The block taken starts at hole - 1 and spans 11 paragraphs, so the header of the rest
      // lands at hole + 10.
      EXPECT_EQ(next(got), hole + c.asked);
      EXPECT_EQ(arena.first_free, hole + c.asked);
      EXPECT_EQ(machine.read16(hole + c.asked, 0), 0);               // the rest stays free
      EXPECT_EQ(machine.read16(hole + c.asked, 2), top - 1);         // up to the next block
    } else {
      EXPECT_EQ(next(got), top - 1) << c.freed_paragraphs;
      EXPECT_EQ(arena.first_free, 0);
    }
  }
}

TEST_F(ArenaTest, FirstFitSkipsBlocksTooSmallAndKeepsTheLowestFree) {
  block_alloc_paragraphs(machine, arena, 5);
  const uint16_t large = block_alloc_paragraphs(machine, arena, 40);
  block_alloc_paragraphs(machine, arena, 5);
  const uint16_t small = block_alloc_paragraphs(machine, arena, 4);
  block_alloc_paragraphs(machine, arena, 5);
  ASSERT_TRUE(block_free(machine, arena, large));
  ASSERT_TRUE(block_free(machine, arena, small));
  EXPECT_EQ(arena.first_free, small - 1);

  // The search passes the small hole of 5 paragraphs, as 21 are needed, and splits the large one
  // of 41. The rest, 20 paragraphs, has its header at large + 20.
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 20), large);
  EXPECT_EQ(arena.first_free, small - 1);  // the small hole is still the lowest free block
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 4), small);  // taken whole
  EXPECT_EQ(arena.first_free, large + 20);  // the rest of the split large block
}

TEST_F(ArenaTest, FreeingBetweenTwoFreeBlocksMergesAllThree) {
  block_alloc_paragraphs(machine, arena, 5);
  const uint16_t upper = block_alloc_paragraphs(machine, arena, 8);
  const uint16_t middle = block_alloc_paragraphs(machine, arena, 8);
  const uint16_t lower = block_alloc_paragraphs(machine, arena, 8);
  // Keeps the holes off the bottom; without it, freeing the lower block would raise block_bottom
  // instead of leaving a free block to merge.
  const uint16_t bottom = block_alloc_paragraphs(machine, arena, 5);
  ASSERT_TRUE(block_free(machine, arena, upper));
  ASSERT_TRUE(block_free(machine, arena, lower));
  ASSERT_TRUE(block_free(machine, arena, middle));

  EXPECT_EQ(arena.first_free, lower - 1);
  EXPECT_EQ(state(lower), 0);
  // Three blocks of 9 paragraphs become one of 27. Two of the old headers turn into usable space,
  // which is why 26 data paragraphs fit below.
  EXPECT_EQ(next(lower), upper - 1 + 9);  // one free block from lower up to above upper
  EXPECT_EQ(chain().size(), 3u);          // bottom, the merged block, the first block
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 26), lower);  // all 27 paragraphs
  EXPECT_NE(bottom, 0);
}

TEST_F(ArenaTest, FreeRefusals) {
  const uint16_t a = block_alloc(machine, arena, 64);
  const uint16_t b = block_alloc(machine, arena, 64);
  block_alloc(machine, arena, 64);
  ASSERT_TRUE(block_free(machine, arena, b));

  // Makes segment a + 1 appear to have a header in use, so a state word of 1 alone must not be
  // enough to accept a block.
  machine.write16(a, 0, 1);  // data that looks like a header in use
  const MemoryArena before = arena;
  struct Case {
    const char* what;
    uint16_t segment;
  };
  for (const Case c : {Case{"twice", b}, Case{"inside a block's data", uint16_t(a + 1)},
                       Case{"below the blocks", uint16_t(arena.block_bottom - 4)},
                       Case{"above the arena", uint16_t(end + 3)}, Case{"segment 0", 0},
                       Case{"a temporary block", base}}) {
    EXPECT_FALSE(block_free(machine, arena, c.segment)) << c.what;
    EXPECT_EQ(arena.block_bottom, before.block_bottom) << c.what;
    EXPECT_EQ(arena.first_free, before.first_free) << c.what;
    EXPECT_EQ(state(b), 0) << c.what;
    EXPECT_EQ(state(a), 1) << c.what;
  }
}

TEST_F(ArenaTest, FreeingTheLowestBlockWithADamagedLinkChangesNothing) {
  block_alloc(machine, arena, 64);
  const uint16_t lowest = block_alloc(machine, arena, 64);
  const MemoryArena before = arena;
  // Its header's next-block word overwritten: past the arena, or pointing back down.
  for (const uint16_t next : {uint16_t(end + 0x100), uint16_t(lowest - 1)}) {
    // Freeing the lowest block would take block_bottom from this link, so it must lie above the
    // block's own header and not past arena_end. The second value is the header itself, which
    // would make no progress.
    machine.write16(static_cast<uint16_t>(lowest - 1), 2, next);
    EXPECT_FALSE(block_free(machine, arena, lowest)) << next;
    EXPECT_EQ(arena.block_bottom, before.block_bottom) << next;
    EXPECT_EQ(arena.first_free, before.first_free) << next;
  }
}

TEST_F(ArenaTest, OutOfMemoryChangesNothing) {
  temp_alloc(machine, arena, 0xF000);  // F00h of the 1000h paragraphs
  const MemoryArena before = arena;
  // 100h paragraphs remain, and both requests need 101h: the block because of its header, the
  // temporary one because 1010h bytes are that many paragraphs.
  EXPECT_EQ(block_alloc_paragraphs(machine, arena, 0x100), 0);
  EXPECT_EQ(temp_alloc(machine, arena, 0x1010), out_of_memory);
  EXPECT_EQ(arena.block_bottom, before.block_bottom);
  EXPECT_EQ(arena.temp_top, before.temp_top);
}

}  // namespace
}  // namespace zav
