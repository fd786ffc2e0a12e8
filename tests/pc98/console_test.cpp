/*
 * Runs the console helpers on a simulated machine and compares the interrupts they make, the BIOS
 * cursor state and low memory with expected values. Each test builds its own rig, so nothing
 * carries over between cases. The break tests follow vector 23h from installation, through break
 * presses, to the end of the program.
 */
#include "pc98/console.h"

#include <string>

#include "machine/firmware/bios.h"
#include "machine/firmware/dos.h"
#include "machine/firmware/keyboard_bios.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using test::call;
using Events = std::vector<machine::TraceEvent>;

// The cast to uint8_t keeps a character above 7Fh from being sign-extended into the expected
// register value.
Events fast_console(std::string_view characters) {
  Events events;
  for (char c : characters) events.push_back(call(0x29, static_cast<uint8_t>(c)));
  return events;
}

TEST(Console, SequencesGoOutOneCharacterAtATime) {
  struct Case {
    void (*operation)(Pc98&);
    std::string characters;
  };
  const Case cases[] = {
      {clear_text_screen, "\x1b[2J"},
      {hide_function_keys, "\x1b[>1h"},
      {show_function_keys, "\x1b[>1l"},
      {show_console_cursor, "\x1b[>5l"},
  };
  for (const Case& c : cases) {
    test::Rig rig;
    rig.trace();
    c.operation(rig.pc98);
    EXPECT_EQ(rig.events(), fast_console(c.characters));
  }
}

TEST(Console, CursorDisplayThroughTheBios) {
  test::Rig rig;
  rig.trace();
  hide_cursor(rig.pc98);
  EXPECT_FALSE(rig.m.bios().cursor_shown());
  show_cursor(rig.pc98);
  EXPECT_TRUE(rig.m.bios().cursor_shown());
  EXPECT_EQ(rig.events(), (Events{call(0x18, 0x1200), call(0x18, 0x1100)}));
}

TEST(Console, BreakDuringTheRunChangesNothing) {
  test::Rig rig;
  EXPECT_THROW(rig.m.press_break(), machine::ProgramTerminated);  // MS-DOS's own handler

  test::Rig run;
  install_break_handler(run.pc98);
  // The PSP takes 256 bytes, or 10h paragraphs, so a PSP at segment 1000h puts the program image
  // at 1010h. The handler is expected at its first byte, a far return (CBh).
  const uint16_t image = static_cast<uint16_t>(run.m.psp_segment() + 0x10);
  EXPECT_EQ(run.m.read16(0, 0x23 * 4), 0x0000);
  EXPECT_EQ(run.m.read16(0, 0x23 * 4 + 2), image);
  EXPECT_EQ(run.m.read8(image, 0), 0xCB);
  run.m.key_down(0x24);
  run.m.type_key(0x1E61);
  const auto flag = run.m.read8(0, 0x0500);
  // A second press shows that the handler is still in place after the first.
  EXPECT_NO_THROW(run.m.press_break());
  EXPECT_NO_THROW(run.m.press_break());
  EXPECT_EQ(run.m.keyboard().buffered(), 1u);
  EXPECT_EQ(run.m.read8(0, 0x0500), flag);
  // Key 24h is 4 * 8 + 4, so its state is bit 4 of the fifth byte of the key table at 0:052Ah:
  // value 10h at 052Eh.
  EXPECT_EQ(run.m.read8(0, 0x052E), 0x10);
}

TEST(Console, AfterTheProgramEndsBreakBehavesAsBefore) {
  test::Rig rig;
  const uint16_t segment = rig.m.read16(0, 0x23 * 4 + 2);
  const uint16_t offset = rig.m.read16(0, 0x23 * 4);
  install_break_handler(rig.pc98);
  // Ending the program is enough to put the old vector back; no removal call is made.
  rig.m.end_program();
  EXPECT_EQ(rig.m.read16(0, 0x23 * 4 + 2), segment);
  EXPECT_EQ(rig.m.read16(0, 0x23 * 4), offset);
  EXPECT_THROW(rig.m.press_break(), machine::ProgramTerminated);
}

}  // namespace
}  // namespace zav
