/*
 * Checks how stored colours and a tone become hardware palette levels. reset_palette sets up the
 * digital registers, then restores the default colours and tone 100 and writes them; apply_palette
 * writes whatever current_palette and palette_tone hold. Tests change those two fields directly,
 * call apply_palette and compare the port writes or the resulting registers.
 */
#include "pc98/palette.h"

#include "machine/chips/palette_registers.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using test::out;

// The writes of one apply_palette at tone 100 of the default colours, in hardware levels.
std::vector<machine::TraceEvent> default_palette_writes() {
  // Four writes per entry: the index first, because the three level ports act on the entry it
  // selects, then red, green and blue. At tone 100 a level is just the upper four bits of its
  // byte.
  std::vector<machine::TraceEvent> writes;
  for (uint16_t n = 0; n < 16; ++n) {
    const Rgb& c = DefaultPalette[n];
    writes.push_back(out(0xA8, n));
    writes.push_back(out(0xAC, c.red >> 4));
    writes.push_back(out(0xAA, c.green >> 4));
    writes.push_back(out(0xAE, c.blue >> 4));
  }
  return writes;
}

TEST(Palette, ResetWritesDigitalIdentityThenDefaultColoursAtFullTone) {
  test::Rig rig;
  // A changed tone and entry show that reset overwrites both fields.
  rig.pc98.palette_tone = 37;
  rig.pc98.current_palette[3] = {1, 2, 3};
  rig.trace();
  reset_palette(rig.pc98);

  // Each digital register holds two colours, one in each half: AEh has 0 and 4, ACh 2 and 6, AAh 1
  // and 5, A8h 3 and 7. They are written before 16-colour mode is switched on, as the same ports
  // then take analogue values.
  std::vector<machine::TraceEvent> expected{out(0x6A, 0x00), out(0xAE, 0x04), out(0xAC, 0x26),
                                            out(0xAA, 0x15), out(0xA8, 0x37), out(0x6A, 0x01)};
  for (const auto& e : default_palette_writes()) expected.push_back(e);
  EXPECT_EQ(rig.events(), expected);

  EXPECT_EQ(rig.pc98.current_palette, DefaultPalette);
  EXPECT_EQ(rig.pc98.palette_tone, 100);
  const auto& state = rig.m.palette().state();
  EXPECT_TRUE(state.sixteen_colours);
  EXPECT_EQ(state.analogue[9], (machine::AnalogueLevel{0, 0, 10}));
  EXPECT_EQ(state.analogue[8], (machine::AnalogueLevel{7, 7, 7}));
  EXPECT_EQ(state.analogue[7], (machine::AnalogueLevel{15, 15, 15}));
  // The digital registers show each of the eight colours as itself.
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(rig.m.palette().digital_colour(colour), colour);
}

struct LevelCase {
  uint8_t stored;
  int16_t tone;
  uint8_t level;
};

TEST(Palette, LevelsFollowTheTone) {
  // Up to tone 100 the level shrinks in proportion and is cut to a whole number: 255 has level 15,
  // and 15 * 64 / 100 = 9.6 gives 9. Above 100 it climbs towards 15, so black reaches 8 at tone
  // 150 and 15 at 200.
  const LevelCase cases[] = {
      {255, 64, 9}, {255, 37, 5}, {170, 68, 6},  {170, 37, 3}, {119, 100, 7},
      {0, 150, 8},  {0, 200, 15}, {255, 0, 0},   {255, 100, 15},
      // Only the upper four bits count.
      {15, 100, 0}, {15, 99, 0},  {240, 100, 15}, {250, 100, 15},
      // Out of range tones count as their limits.
      {255, -5, 0}, {170, -32768, 0}, {0, 250, 15}, {119, 32767, 15},
  };
  for (const LevelCase& c : cases) {
    test::Rig rig;
    reset_palette(rig.pc98);
    rig.pc98.current_palette[5] = {c.stored, c.stored, c.stored};
    rig.pc98.palette_tone = c.tone;
    apply_palette(rig.pc98);
    const auto level = rig.m.palette().state().analogue[5];
    EXPECT_EQ(level, (machine::AnalogueLevel{c.level, c.level, c.level}))
        << "byte " << int(c.stored) << " tone " << c.tone;
    EXPECT_EQ(rig.pc98.palette_tone, c.tone);  // the stored tone is never limited
  }
}

TEST(Palette, ApplyWritesEachEntryAsRedGreenBlueWithInterruptsLeftOn) {
  test::Rig rig;
  reset_palette(rig.pc98);
  rig.pc98.current_palette[0] = {0x30, 0x80, 0xF0};
  rig.pc98.palette_tone = 100;
  rig.trace();
  apply_palette(rig.pc98);
  auto expected = default_palette_writes();
  // Index 0 of the list is the entry selection, so the levels of entry 0 are at 1 to 3: 30h gives
  // 3, 80h gives 8 and F0h gives 15.
  expected[1] = out(0xAC, 3);
  expected[2] = out(0xAA, 8);
  expected[3] = out(0xAE, 15);
  EXPECT_EQ(rig.events(), expected);
}

TEST(Palette, ExtremeTonesAreAllBlackAndAllWhite) {
  // Tones of -5 and 250 lie outside the range and must look the same as its ends, 0 and 200.
  for (int16_t tone : {int16_t{-5}, int16_t{0}, int16_t{200}, int16_t{250}}) {
    test::Rig rig;
    reset_palette(rig.pc98);
    rig.pc98.palette_tone = tone;
    apply_palette(rig.pc98);
    const uint8_t level = tone <= 0 ? 0 : 15;
    for (const auto& entry : rig.m.palette().state().analogue)
      EXPECT_EQ(entry, (machine::AnalogueLevel{level, level, level})) << "tone " << tone;
  }
}

}  // namespace
}  // namespace zav
