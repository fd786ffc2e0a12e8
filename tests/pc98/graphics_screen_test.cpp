/*
 * Exercises taking over and giving back the graphics screen, setting its geometry, and clearing or
 * copying its pages. Page memory is filled with random bytes beforehand, so a missed clear or a
 * touched neighbour page shows up. Starting also drives the palette, whose expected writes are
 * rebuilt here from DefaultPalette. Traces check the order of BIOS calls and port writes, and the
 * machine's state checks their effect.
 */
#include "pc98/graphics_screen.h"

#include <algorithm>

#include "machine/firmware/bios.h"
#include "machine/chips/graphic_charger.h"
#include "machine/chips/palette_registers.h"
#include "pc98/palette.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using test::call;
using test::out;
using Events = std::vector<machine::TraceEvent>;

// An empty span also counts as all zero.
bool all_zero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// The screen part of each plane, 32,000 bytes.
std::vector<uint8_t> screen_bytes(test::Rig& rig, int page) {
  // Collects 4 * 32000 = 128,000 bytes in plane order. The end of each plane, beyond the visible
  // 400 lines, is left out because clearing and copying are judged by the screen part alone.
  std::vector<uint8_t> bytes;
  for (int p = 0; p < 4; ++p) {
    auto plane = rig.plane(page, p).first(machine::GraphicsVram::screen_bytes);
    bytes.insert(bytes.end(), plane.begin(), plane.end());
  }
  return bytes;
}

bool page_blank(test::Rig& rig, int page) { return all_zero(screen_bytes(rig, page)); }

// The charger's tile-write clear: only its mode write is made with interrupts off.
const Events clear_page_writes{out(0x7C, 0x80, false), out(0x7E, 0), out(0x7E, 0),
                               out(0x7E, 0), out(0x7E, 0), out(0x7C, 0x00)};

void append(Events& to, const Events& from) { to.insert(to.end(), from.begin(), from.end()); }

Events palette_writes(uint8_t level_of_default_at_tone) {
  Events writes;
  for (uint16_t n = 0; n < 16; ++n) {
    const Rgb& c = DefaultPalette[n];
    // The parameter acts as a flag: 0 gives black for every entry, anything else the upper four
    // bits of the default colour. A byte of AAh then gives level 10.
    auto level = [&](uint8_t b) { return level_of_default_at_tone ? b >> 4 : 0; };
    append(writes, {out(0xA8, n), out(0xAC, level(c.red)), out(0xAA, level(c.green)),
                    out(0xAE, level(c.blue))});
  }
  return writes;
}

TEST(GraphicsScreen, StartTakesTheScreenInItsOrder) {
  test::Rig rig;
  rig.fill_page_random(0, 1);
  rig.fill_page_random(1, 2);
  const auto page1 = rig.page_bytes(1);
  rig.pc98.current_palette = DefaultPalette;  // so that the tone-0 pass shows as all black
  // Both pages start at 1, so the zeros checked below must have been set by graphics_start.
  rig.m.out(0xA4, 1);
  rig.m.out(0xA6, 1);
  rig.trace();
  graphics_start(rig.pc98);

  // All colours go to black before the display is switched on, and they return only after page 0
  // is cleared, so its old content is not seen. Swapping those steps would flash the random bytes
  // on the screen.
  Events expected{out(0x6A, 0x41)};
  append(expected, palette_writes(0));
  append(expected, {out(0xA4, 0), out(0xA6, 0), call(0x18, 0x4000), call(0x18, 0x4200)});
  append(expected, clear_page_writes);
  append(expected, {out(0x6A, 0x00), out(0xAE, 0x04), out(0xAC, 0x26), out(0xAA, 0x15),
                    out(0xA8, 0x37), out(0x6A, 0x01)});
  append(expected, palette_writes(1));
  EXPECT_EQ(rig.events(), expected);

  EXPECT_TRUE(rig.m.graphics_display_on());
  EXPECT_EQ(rig.m.display_page(), 0);
  EXPECT_EQ(rig.m.access_page(), 0);
  EXPECT_TRUE(page_blank(rig, 0));
  // Start clears page 0 only; page 1 keeps its content.
  EXPECT_EQ(rig.page_bytes(1), page1);
  EXPECT_FALSE(rig.m.charger().on());
  EXPECT_EQ(rig.pc98.palette_tone, 100);
  EXPECT_EQ(rig.pc98.current_palette, DefaultPalette);
  EXPECT_EQ(rig.m.palette().state().analogue[9], (machine::AnalogueLevel{0, 0, 10}));
}

TEST(GraphicsScreen, StopHidesAndClearsTheDrawingPageOnly) {
  test::Rig rig;
  graphics_start(rig.pc98);
  rig.fill_page_random(0, 3);
  rig.fill_page_random(1, 4);
  const auto page0 = rig.page_bytes(0);
  rig.m.out(0xA4, 1);
  // The page to clear is the one selected for access at the time of the call, here page 1, not a
  // fixed one.
  rig.m.out(0xA6, 1);
  const auto palette = rig.m.palette().state().analogue;
  rig.trace();
  graphics_stop(rig.pc98);

  // The display goes off before the clear, so the page is not seen being emptied.
  Events expected{call(0x18, 0x4100), call(0x18, 0x4200)};
  append(expected, clear_page_writes);
  EXPECT_EQ(rig.events(), expected);
  EXPECT_FALSE(rig.m.graphics_display_on());
  EXPECT_TRUE(page_blank(rig, 1));
  EXPECT_EQ(rig.page_bytes(0), page0);
  EXPECT_EQ(rig.m.access_page(), 1);
  EXPECT_EQ(rig.m.palette().state().analogue, palette);
}

TEST(GraphicsScreen, ClearRestoresTheInterruptStateItFound) {
  test::Rig rig;
  // The clear turns interrupts off for its mode write. Simply enabling them afterwards would break
  // a caller that had them off, so both starting states are tried.
  rig.m.disable_interrupts();
  clear_graphics_page(rig.pc98);
  EXPECT_FALSE(rig.m.interrupts_enabled());
  rig.m.enable_interrupts();
  clear_graphics_page(rig.pc98);
  EXPECT_TRUE(rig.m.interrupts_enabled());
}

TEST(GraphicsScreen, DisplayAreaSetsTheFullScreenGeometry) {
  test::Rig rig;
  // Stale values in each field show that the call sets them all rather than relying on defaults.
  rig.pc98.page_geometry = {0x1234, 7};
  rig.pc98.graphics_clip = {5, 6, 0x4321};
  rig.m.out(0xA4, 1);
  rig.m.out(0xA6, 1);
  set_display_area(rig.pc98);
  // CH = C0h: all 400 lines, page 0 on show; the drawing page stays.
  EXPECT_EQ(rig.m.bios().display_area(), 3);
  EXPECT_EQ(rig.m.display_page(), 0);
  EXPECT_EQ(rig.m.access_page(), 1);
  EXPECT_EQ(rig.pc98.page_geometry.plane_segment, 0xA800);
  // 640 dots are 80 bytes a line, and 80 * 400 lines is 32000 bytes or 16000 words. Lines count
  // from 0, so the last one is 399.
  EXPECT_EQ(rig.pc98.page_geometry.plane_words, 16000);
  EXPECT_EQ(rig.pc98.graphics_clip.clip_top, 0);
  EXPECT_EQ(rig.pc98.graphics_clip.clip_bottom_offset, 399);
  EXPECT_EQ(rig.pc98.graphics_clip.clip_top_segment, 0xA800);
}

TEST(GraphicsScreen, ShowAndHideSwitchTheDisplayOnly) {
  test::Rig rig;
  rig.fill_page_random(0, 5);
  const auto page0 = rig.page_bytes(0);
  show_graphics(rig.pc98);
  EXPECT_TRUE(rig.m.graphics_display_on());
  hide_graphics(rig.pc98);
  EXPECT_FALSE(rig.m.graphics_display_on());
  EXPECT_EQ(rig.page_bytes(0), page0);
}

TEST(GraphicsScreen, CopyPageCopiesTheOtherPageIntoTheGivenOne) {
  struct Case {
    uint16_t page;
    int destination;
  };
  // Only bit 0 of the page number counts: 3 acts as page 1 and 2 as page 0.
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{3, 1}, Case{2, 0}}) {
    test::Rig rig;
    rig.m.out(0x6A, 0x01);  // 16 colours: the intensity window is there
    rig.fill_page_random(0, 10);
    rig.fill_page_random(1, 11);
    const int source = 1 - c.destination;
    const auto source_bytes = screen_bytes(rig, source);
    EXPECT_EQ(copy_page(rig.pc98, c.page), 1);
    EXPECT_EQ(screen_bytes(rig, c.destination), source_bytes) << "page " << c.page;
    EXPECT_EQ(screen_bytes(rig, source), source_bytes);
    // The copy ends with the destination selected for access.
    EXPECT_EQ(rig.m.access_page(), c.destination);
    // The buffer came from the arena's temporary end and went back.
    EXPECT_NE(rig.pc98.arena.arena_base, 0);
    EXPECT_EQ(rig.pc98.arena.temp_top, rig.pc98.arena.arena_base);
  }
}

TEST(GraphicsScreen, CopyPageAfterStartMakesBothPagesBlank) {
  test::Rig rig;
  rig.fill_page_random(1, 12);
  graphics_start(rig.pc98);
  // Start has cleared page 0 only; copying it over page 1 is what blanks the second page.
  EXPECT_EQ(copy_page(rig.pc98, 1), 1);
  EXPECT_TRUE(all_zero(screen_bytes(rig, 1)));
  EXPECT_EQ(rig.m.access_page(), 1);
}

TEST(GraphicsScreen, CopyPageWithoutMemoryChangesNothing) {
  machine::MachineOptions options;
  options.dos_kb = 16;  // less than one plane
  test::Rig rig(options);
  rig.m.out(0x6A, 0x01);
  rig.fill_page_random(0, 13);
  rig.fill_page_random(1, 14);
  const auto page0 = rig.page_bytes(0);
  const auto page1 = rig.page_bytes(1);
  rig.m.out(0xA6, 0);
  rig.trace();
  EXPECT_EQ(copy_page(rig.pc98, 1), 0);
  EXPECT_EQ(rig.page_bytes(0), page0);
  EXPECT_EQ(rig.page_bytes(1), page1);
  EXPECT_EQ(rig.m.access_page(), 0);
  // Only port writes are ruled out. Other events are allowed, since the call may ask for memory
  // before it gives up.
  for (const auto& e : rig.events()) EXPECT_NE(e.kind, machine::TraceEvent::Kind::port_write);
}

}  // namespace
}  // namespace zav
