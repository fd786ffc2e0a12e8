/*
 * Tests expanded memory calls and the graphics backup built on them. A backup allocates one
 * handle, moves the planes of the chosen pages into it and records handle and page mask in
 * pc98.graphics_backup; a restore uses that record, moves the planes back and frees the handle.
 * The traces fix the exact order of port writes and INT 67h calls, and the memory comparisons show
 * that the bytes arrived. Failure tests check that no handle stays allocated and that the graphics
 * charger and access page are left in a known state.
 */
#include "pc98/expanded_memory.h"

#include <algorithm>

#include "machine/firmware/ems_manager.h"
#include "machine/chips/graphic_charger.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using test::call;
using test::out;
using Events = std::vector<machine::TraceEvent>;

machine::MachineOptions no_manager() {
  machine::MachineOptions options;
  options.ems_pages = 0;
  return options;
}

// Counts INT 67h only, so other traced events do not make it true.
bool any_ems_call(const test::Rig& rig) { return !rig.interrupts(0x67).empty(); }

TEST(ExpandedMemory, PresentOnlyWithTheManagersName) {
  test::Rig with_manager;
  EXPECT_EQ(ems_present(with_manager.pc98), 1);
  test::Rig without(no_manager());
  without.trace();
  EXPECT_EQ(ems_present(without.pc98), 0);
  // Detection leaves no interrupt or port write in the trace, so it is harmless on a machine
  // without a manager: it works from memory alone.
  EXPECT_TRUE(without.events().empty());
  // The name is looked for where vector 67h points.
  const uint16_t segment = with_manager.m.read16(0, 0x019E);
  // 019Eh is 67h * 4 + 2, the segment half of the vector. The eight-character device name starts
  // at offset 0Ah of the driver, so this changes its last character and shows that the whole name
  // is compared.
  with_manager.m.write8(segment, 0x0A + 7, '1');
  EXPECT_EQ(ems_present(with_manager.pc98), 0);
}

TEST(ExpandedMemory, AllocateRoundsUpToWholePages) {
  struct Case {
    uint32_t bytes;
    uint16_t pages;
  };
  // Sizes on both sides of a page boundary: 16384 bytes fill exactly 1 page, while 16385 need 2
  // and a single byte still costs 1.
  for (const Case c : {Case{16384, 1}, Case{16385, 2}, Case{131072, 8}, Case{1, 1},
                       Case{262144, 16}}) {
    test::Rig rig;
    const uint16_t free_before = rig.m.ems()->free_pages();
    const uint16_t handle = ems_allocate(rig.pc98, c.bytes);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(free_before - rig.m.ems()->free_pages(), c.pages) << c.bytes << " bytes";
    EXPECT_EQ(rig.m.ems()->handle_bytes(handle).size(), c.pages * 16384u);
    EXPECT_EQ(ems_free(rig.pc98, handle), 0);
    // The free count must return to its starting value, or a handle or page has leaked.
    EXPECT_EQ(rig.m.ems()->free_pages(), free_before);
  }
}

TEST(ExpandedMemory, AllocateFailures) {
  test::Rig rig;
  // Handle 0 is the failure result, which is why the successful cases require a handle other than
  // 0.
  EXPECT_EQ(ems_allocate(rig.pc98, 0), 0);                 // no pages asked for
  EXPECT_EQ(ems_allocate(rig.pc98, 257u * 16384), 0);      // more than the manager has
  rig.m.ems()->refuse_allocations(0x85);
  EXPECT_EQ(ems_allocate(rig.pc98, 16384), 0);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);
  // A request of 65,536 pages or more does not fit the call: refused, not cut short.
  rig.m.ems()->refuse_allocations(0);
  rig.trace();
  // This is 65,537 pages. Cut to 16 bits the count would be 1, and the caller would get a handle
  // far smaller than it asked for.
  EXPECT_EQ(ems_allocate(rig.pc98, 0x40000000u + 16384), 0);
  // Rounding up by adding 16383 in 32 bits would wrap this size to 3FFEh, which is 0 pages. The
  // missing INT 67h call shows that the size is refused before the manager is asked.
  EXPECT_EQ(ems_allocate(rig.pc98, 0xFFFFFFFFu), 0);
  EXPECT_FALSE(any_ems_call(rig));
}

TEST(ExpandedMemory, WriteAndReadMoveAtAByteOffsetOfTheHandle) {
  test::Rig rig;
  const uint16_t handle = ems_allocate(rig.pc98, 3 * 16384);
  const auto data = test::random_bytes(20000, 7);
  rig.m.write_block(0x2000, 0x0010, data);
  machine::Registers bank;
  bank.ax = 0x7001;
  bank.bx = 1;
  rig.m.interrupt(0x67, bank);  // the page frame bank chosen, to see the write choose bank 0
  rig.trace();
  // The 20000 bytes start 1000 bytes into page 1 and run past its end into page 2, so the move has
  // to cross a page boundary. They end at 37384, inside the handle's 49152 bytes.
  const uint32_t offset = 16384 + 1000;  // page 1, offset 1000
  EXPECT_EQ(ems_write(rig.pc98, 20000, 0x2000, 0x0010, offset, handle), 0);
  // The move itself is followed by a call that selects page frame bank 0 again, since bank 1 was
  // chosen above.
  EXPECT_EQ(rig.interrupts(0x67), (Events{call(0x67, 0x5700), call(0x67, 0x7001)}));
  EXPECT_EQ(rig.m.ems()->frame_bank(), 0);
  const auto stored = rig.m.ems()->handle_bytes(handle);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), stored.begin() + offset));

  EXPECT_EQ(ems_read(rig.pc98, 20000, 0x3000, 0x0004, offset, handle), 0);
  std::vector<uint8_t> back(20000);
  rig.m.read_block(0x3000, 0x0004, back);
  EXPECT_EQ(back, data);
  // The manager reports what it refuses: a region past the handle's pages.
  EXPECT_NE(ems_read(rig.pc98, 40000, 0x3000, 0, offset, handle), 0);
}

// The writes of backing up one page: every plane through the blue window, the charger-on mode
// writes with interrupts off.
Events backup_page_writes(uint8_t page) {
  // Blue is moved with the charger off. For the other planes the clear bit among the low four of
  // the mode picks the plane: 8Dh has bit 1 clear for red, 8Bh bit 2 for green, 87h bit 3 for
  // intensity. With tiles of FFh, a compare read returns that plane's own bits. The tiles are
  // loaded once per page and serve all three reads.
  return {out(0xA6, page),
          out(0x7C, 0x00),        call(0x67, 0x5700),
          out(0x7C, 0x8D, false), out(0x7E, 0xFF), out(0x7E, 0xFF), out(0x7E, 0xFF), out(0x7E, 0xFF),
          call(0x67, 0x5700),
          out(0x7C, 0x8B, false), call(0x67, 0x5700),
          out(0x7C, 0x87, false), call(0x67, 0x5700)};
}

Events restore_page_writes(uint8_t page) {
  // Mode 80h with zero tiles clears all four planes first. This is needed because CDh, CBh and C7h
  // have bit 6 set, a mode in which only the 1 bits of the written data change the screen; old
  // dots would otherwise remain where the saved data has 0 bits.
  return {out(0xA6, page),
          out(0x7C, 0x80, false), out(0x7E, 0x00), out(0x7E, 0x00), out(0x7E, 0x00), out(0x7E, 0x00),
          out(0x7C, 0x00),        call(0x67, 0x5700),
          out(0x7C, 0xCD, false), out(0x7E, 0xFF), out(0x7E, 0xFF), out(0x7E, 0xFF), out(0x7E, 0xFF),
          call(0x67, 0x5700),
          out(0x7C, 0xCB, false), call(0x67, 0x5700),
          out(0x7C, 0xC7, false), call(0x67, 0x5700)};
}

void append(Events& to, const Events& from) { to.insert(to.end(), from.begin(), from.end()); }

TEST(GraphicsBackup, PageOneRoundTripLeavesPageZeroAlone) {
  test::Rig rig;
  rig.fill_page_random(0, 20);
  rig.fill_page_random(1, 21);
  const auto page1 = rig.page_bytes(1);
  // Starts on page 1, so that access page 0 at the end must come from the backup itself.
  rig.m.out(0xA6, 1);
  rig.trace();
  EXPECT_EQ(backup_graphics(rig.pc98, 2), 1);

  // One allocation comes before any port is written, so a refusal can leave the screen hardware
  // untouched.
  Events expected{call(0x67, 0x4300)};
  append(expected, backup_page_writes(1));
  append(expected, {out(0x7C, 0x00), call(0x67, 0x7001), out(0xA6, 0)});
  EXPECT_EQ(rig.events(), expected);
  const uint16_t handle = rig.pc98.graphics_backup.handle;
  ASSERT_NE(handle, 0);
  EXPECT_EQ(rig.pc98.graphics_backup.page_mask, 2);
  // Logical pages 0 to 7 of an 8-page handle hold blue, red, green, intensity of page 1.
  EXPECT_EQ(rig.m.ems()->handle_bytes(handle), page1);
  EXPECT_EQ(rig.m.access_page(), 0);
  EXPECT_FALSE(rig.m.charger().on());

  // The saver draws over both pages; page 1 comes back, page 0 keeps what it has now.
  rig.fill_page_random(0, 22);
  rig.fill_page_random(1, 23);
  const auto page0_now = rig.page_bytes(0);
  rig.m.out(0xA6, 1);
  // Drops the page selection just made, leaving only the restore's own events to compare.
  rig.m.clear_trace();
  EXPECT_EQ(restore_graphics(rig.pc98), 1);

  expected = restore_page_writes(1);
  // The handle is freed last, after the final move out of it and after the screen state is put
  // back.
  append(expected, {out(0x7C, 0x00), call(0x67, 0x7001), out(0xA6, 0), call(0x67, 0x4500)});
  EXPECT_EQ(rig.events(), expected);
  EXPECT_EQ(rig.page_bytes(1), page1);
  EXPECT_EQ(rig.page_bytes(0), page0_now);
  EXPECT_EQ(rig.pc98.graphics_backup.handle, 0);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);
  EXPECT_EQ(rig.m.access_page(), 0);
  EXPECT_FALSE(rig.m.charger().on());
  EXPECT_TRUE(rig.m.interrupts_enabled());
}

TEST(GraphicsBackup, BothPagesUseSixteenLogicalPagesInPageOrder) {
  test::Rig rig;
  rig.fill_page_random(0, 30);
  rig.fill_page_random(1, 31);
  auto both = rig.page_bytes(0);
  const auto page1 = rig.page_bytes(1);
  both.insert(both.end(), page1.begin(), page1.end());
  rig.trace();
  EXPECT_EQ(backup_graphics(rig.pc98, 3), 1);
  const uint16_t handle = rig.pc98.graphics_backup.handle;
  // Two pages of four 32 KB planes make 128 KB for each page's half of the handle, or 16 logical
  // pages, with page 0 first.
  EXPECT_EQ(rig.m.ems()->handle_bytes(handle), both);
  Events expected{call(0x67, 0x4300)};
  append(expected, backup_page_writes(0));
  append(expected, backup_page_writes(1));
  append(expected, {out(0x7C, 0x00), call(0x67, 0x7001), out(0xA6, 0)});
  EXPECT_EQ(rig.events(), expected);

  rig.fill_page_random(0, 32);
  rig.fill_page_random(1, 33);
  EXPECT_EQ(restore_graphics(rig.pc98), 1);
  auto restored = rig.page_bytes(0);
  const auto restored1 = rig.page_bytes(1);
  restored.insert(restored.end(), restored1.begin(), restored1.end());
  EXPECT_EQ(restored, both);
}

TEST(GraphicsBackup, MasksWithoutPagesChangeNothing) {
  // None of these masks has bit 0 or 1 set, so nothing is allocated and the record stays empty.
  for (uint16_t mask : {0, 4, 0xFFFC}) {
    test::Rig rig;
    rig.trace();
    EXPECT_EQ(backup_graphics(rig.pc98, mask), 0);
    EXPECT_TRUE(rig.events().empty());
    EXPECT_EQ(rig.pc98.graphics_backup.handle, 0);
    EXPECT_EQ(rig.pc98.graphics_backup.page_mask, 0);
  }
  test::Rig rig;  // only bits 0 and 1 count
  // FFFEh & 3 is 2, so page 1 alone is saved.
  EXPECT_EQ(backup_graphics(rig.pc98, 0xFFFE), 1);
  EXPECT_EQ(rig.pc98.graphics_backup.page_mask, 2);
}

TEST(GraphicsBackup, SecondBackupKeepsTheFirst) {
  test::Rig rig;
  rig.fill_page_random(1, 40);
  const auto page1 = rig.page_bytes(1);
  ASSERT_EQ(backup_graphics(rig.pc98, 2), 1);
  // A copy of the record, because the next call works on the original in place.
  const GraphicsBackup held = rig.pc98.graphics_backup;
  rig.fill_page_random(0, 41);
  rig.trace();
  // Asks for the other page with different content, so replacing the held data or its mask would
  // show. The refusal comes before any port write or manager call.
  EXPECT_EQ(backup_graphics(rig.pc98, 1), 0);
  EXPECT_TRUE(rig.events().empty());
  EXPECT_EQ(rig.pc98.graphics_backup.handle, held.handle);
  EXPECT_EQ(rig.pc98.graphics_backup.page_mask, held.page_mask);
  EXPECT_EQ(rig.m.ems()->handle_bytes(held.handle), page1);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 1);
}

TEST(GraphicsBackup, RestoreWithoutBackupTouchesNothing) {
  test::Rig rig;
  rig.fill_page_random(0, 50);
  const auto page0 = rig.page_bytes(0);
  rig.trace();
  EXPECT_EQ(restore_graphics(rig.pc98), 0);
  EXPECT_TRUE(rig.events().empty());
  EXPECT_EQ(rig.page_bytes(0), page0);
}

TEST(GraphicsBackup, NoManagerMeansNoBackupAndNoCall) {
  test::Rig rig(no_manager());
  rig.fill_page_random(1, 60);
  const auto page1 = rig.page_bytes(1);
  rig.trace();
  EXPECT_EQ(backup_graphics(rig.pc98, 2), 0);
  EXPECT_EQ(rig.pc98.graphics_backup.handle, 0);
  // The mask is recorded even though nothing was saved. A handle of 0, not the mask, is what says
  // that no backup is held.
  EXPECT_EQ(rig.pc98.graphics_backup.page_mask, 2);
  EXPECT_EQ(restore_graphics(rig.pc98), 0);
  EXPECT_TRUE(rig.events().empty());
  EXPECT_EQ(rig.page_bytes(1), page1);
}

TEST(GraphicsBackup, RefusedAllocationMeansNoBackup) {
  test::Rig rig;
  rig.m.ems()->refuse_allocations(0x88);
  rig.trace();
  EXPECT_EQ(backup_graphics(rig.pc98, 2), 0);
  // The only event is the allocation attempt; after a refusal the charger and page ports are left
  // alone.
  EXPECT_EQ(rig.events(), (Events{call(0x67, 0x4300)}));
  EXPECT_EQ(rig.pc98.graphics_backup.handle, 0);
  EXPECT_EQ(restore_graphics(rig.pc98), 0);
}

TEST(GraphicsBackup, FailedMoveFreesTheHandleAtOnce) {
  test::Rig rig;
  rig.m.out(0xA6, 1);
  rig.m.ems()->fail_next_move(0x80);
  rig.trace();
  EXPECT_EQ(backup_graphics(rig.pc98, 2), 0);
  // The blue move fails, so no further plane is tried. The handle is freed first, then the charger
  // is switched off and page 0 selected, as after a successful backup.
  const Events expected{call(0x67, 0x4300), out(0xA6, 1), out(0x7C, 0x00), call(0x67, 0x5700),
                        call(0x67, 0x4500), out(0x7C, 0x00), out(0xA6, 0)};
  EXPECT_EQ(rig.events(), expected);
  EXPECT_EQ(rig.pc98.graphics_backup.handle, 0);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);
  EXPECT_EQ(rig.m.access_page(), 0);
  EXPECT_FALSE(rig.m.charger().on());
  rig.m.clear_trace();
  EXPECT_EQ(restore_graphics(rig.pc98), 0);
  EXPECT_TRUE(rig.events().empty());
}

TEST(GraphicsBackup, FailedMoveAtRestoreLeavesThatPlaneClearAndRestoresTheRest) {
  test::Rig rig;
  rig.fill_page_random(1, 70);
  const auto page1 = rig.page_bytes(1);
  ASSERT_EQ(backup_graphics(rig.pc98, 2), 1);
  rig.fill_page_random(1, 71);
  rig.m.ems()->fail_next_move(0x80);  // the blue plane
  EXPECT_EQ(restore_graphics(rig.pc98), 0);
  auto blue = rig.plane(1, 0);
  // The plane is zero rather than holding the random bytes of seed 71, because restore clears the
  // page before it moves any plane.
  EXPECT_TRUE(std::all_of(blue.begin(), blue.end(), [](uint8_t b) { return b == 0; }));
  const auto restored = rig.page_bytes(1);
  // The first 8000h bytes of a page are the blue plane; red, green and intensity follow and must
  // all be back. The return value is 0, yet the handle is freed.
  EXPECT_TRUE(std::equal(restored.begin() + 0x8000, restored.end(), page1.begin() + 0x8000));
  EXPECT_EQ(rig.pc98.graphics_backup.handle, 0);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);
  EXPECT_EQ(rig.m.access_page(), 0);
  EXPECT_FALSE(rig.m.charger().on());
}

}  // namespace
}  // namespace zav
