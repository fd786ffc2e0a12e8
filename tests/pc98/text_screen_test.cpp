/*
 * Checks that the user's text screen survives the saver: text memory, cursor position and
 * function-key line. Most tests follow one path: set up a user screen, save it, scribble over it
 * as the saver would, restore it and compare. The place field of text_save tells where the copy
 * lies: 0 for none, 1 for a conventional block, 2 for expanded memory. Failures are provoked
 * through the machine's expanded memory manager, and the trace of interrupts shows which calls
 * were made and in what order.
 */
#include "pc98/text_screen.h"

#include <string>

#include "machine/firmware/bios.h"
#include "machine/firmware/ems_manager.h"
#include "pc98/console.h"
#include "pc98_fixture.h"

namespace zav {
namespace {

using test::call;
using Events = std::vector<machine::TraceEvent>;

// The user's screen before the saver: text memory, cursor and function-key line.
struct UserScreen {
  std::vector<uint8_t> text;
  uint8_t line, column, function_keys;
};

// The function-key line is switched first and text memory filled after it, so nothing the switch
// may have drawn is left in the expected text. The cursor is placed last, by INT DCh.
UserScreen set_up_user_screen(test::Rig& rig, uint8_t function_keys, uint32_t seed) {
  if (function_keys) {
    show_function_keys(rig.pc98);
  } else {
    hide_function_keys(rig.pc98);
  }
  // The function-key state is read back from 0:0711h instead of taken from the parameter, because
  // expect_screen compares that same byte later.
  UserScreen screen{test::random_bytes(16384, seed), 7, 42, rig.m.read8(0, 0x0711)};
  rig.m.write_block(0xA000, 0, screen.text);
  machine::Registers regs;
  regs.cx = 0x0010;
  regs.ax = 0x0300;
  regs.dx = static_cast<uint16_t>(screen.line << 8 | screen.column);
  rig.m.interrupt(0xDC, regs);
  return screen;
}

std::vector<uint8_t> text_vram(test::Rig& rig) {
  std::vector<uint8_t> bytes(16384);
  rig.m.read_block(0xA000, 0, bytes);
  return bytes;
}

// What the saver does to the console in between.
void run_over_the_screen(test::Rig& rig) {
  clear_text_screen(rig.pc98);
  hide_cursor(rig.pc98);
  hide_function_keys(rig.pc98);
  // Soils bytes 100h to CB7h after the clearing, so a restore that leaves text memory alone cannot
  // pass.
  rig.m.write_block(0xA000, 0x100, test::random_bytes(3000, 99));
  machine::Registers regs;
  regs.cx = 0x0010;
  regs.ax = 0x0300;
  regs.dx = 0x0102;
  rig.m.interrupt(0xDC, regs);
  // The function-key line ends up shown, so a user who had it hidden gets it back only if the
  // restore hides it.
  show_function_keys(rig.pc98);
  show_cursor(rig.pc98);
}

// Reads the state from memory itself: the cursor's line at 0:0710h, its column at 0:071Ch and the
// function-key line at 0:0711h.
void expect_screen(test::Rig& rig, const UserScreen& screen) {
  EXPECT_EQ(text_vram(rig), screen.text);
  EXPECT_EQ(rig.m.read8(0, 0x0710), screen.line);
  EXPECT_EQ(rig.m.read8(0, 0x071C), screen.column);
  EXPECT_EQ(rig.m.read8(0, 0x0711), screen.function_keys);
}

// Without expanded pages a save can only go to conventional memory. dos_kb sets how much of that
// there is; 16 leaves no room for the block.
machine::MachineOptions no_manager(uint32_t dos_kb = 576) {
  machine::MachineOptions options;
  options.ems_pages = 0;
  options.dos_kb = dos_kb;
  return options;
}

TEST(TextScreen, RoundTripThroughExpandedMemory) {
  for (uint8_t function_keys : {0, 1}) {
    test::Rig rig;
    const UserScreen screen = set_up_user_screen(rig, function_keys, 1 + function_keys);
    const uint16_t free_before = rig.m.ems()->free_pages();
    // The 1 allows conventional memory as well, so place 2 below shows that expanded memory is
    // preferred when both would do.
    EXPECT_EQ(save_text_screen(rig.pc98, 1), 1);
    EXPECT_EQ(rig.pc98.text_save.place, 2);
    // The 16384 bytes of text fill exactly one expanded memory page of 16 KB.
    EXPECT_EQ(rig.m.ems()->free_pages(), free_before - 1);
    EXPECT_EQ(rig.m.ems()->handle_bytes(rig.pc98.text_save.storage), screen.text);
    EXPECT_EQ(rig.pc98.text_save.cursor_line, screen.line);
    EXPECT_EQ(rig.pc98.text_save.cursor_column, screen.column);
    EXPECT_EQ(rig.pc98.text_save.function_key_line, screen.function_keys);
    EXPECT_EQ(rig.pc98.arena.arena_base, 0);  // no conventional memory was taken

    run_over_the_screen(rig);
    EXPECT_EQ(restore_text_screen(rig.pc98), 1);
    expect_screen(rig, screen);
    EXPECT_EQ(rig.pc98.text_save.place, 0);
    EXPECT_EQ(rig.m.ems()->free_pages(), free_before);
    EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);
  }
}

TEST(TextScreen, RoundTripThroughAConventionalBlock) {
  for (uint8_t function_keys : {0, 1}) {
    test::Rig rig(no_manager());
    const UserScreen screen = set_up_user_screen(rig, function_keys, 3 + function_keys);
    rig.trace();
    EXPECT_EQ(save_text_screen(rig.pc98, 1), 1);
    // INT 67h is the expanded memory manager's interrupt; with no manager there it must not be
    // called at all.
    EXPECT_TRUE(rig.interrupts(0x67).empty());
    EXPECT_EQ(rig.pc98.text_save.place, 1);
    const uint16_t block = rig.pc98.text_save.storage;
    // A persistent block of 400h paragraphs behind its header, at the arena's top.
    EXPECT_EQ(block, rig.pc98.arena.arena_end - 0x400);
    // The header takes the one paragraph below the block. With an arena end of 9000h, the block
    // would be at 8C00h and block_bottom at 8BFFh.
    EXPECT_EQ(rig.pc98.arena.block_bottom, block - 1);
    std::vector<uint8_t> copy(16384);
    rig.m.read_block(block, 0, copy);
    EXPECT_EQ(copy, screen.text);

    run_over_the_screen(rig);
    EXPECT_EQ(restore_text_screen(rig.pc98), 1);
    expect_screen(rig, screen);
    EXPECT_EQ(rig.pc98.text_save.place, 0);
    EXPECT_EQ(rig.pc98.arena.block_bottom, rig.pc98.arena.arena_end);  // the block went back
    EXPECT_TRUE(rig.interrupts(0x67).empty());
  }
}

TEST(TextScreen, RestoreSetsTheConsoleBeforeTheTextMemory) {
  test::Rig rig;
  set_up_user_screen(rig, 0, 5);
  ASSERT_EQ(save_text_screen(rig.pc98, 1), 1);
  rig.trace();
  ASSERT_EQ(restore_text_screen(rig.pc98), 1);
  // The text comes after the console calls, so nothing these may draw can stay on top of it. In
  // the calls of INT 67h, 57h moves the copy back and 45h releases the handle, which must come
  // last as the move still needs it.
  Events expected{call(0x18, 0x0B00), call(0x18, 0x1800)};
  // INT 29h puts out one character from AL, so each of the two sequences makes five calls, with AX
  // equal to the character's code.
  for (char c : std::string("\x1b[>1h\x1b[>5l")) expected.push_back(call(0x29, static_cast<uint8_t>(c)));
  expected.push_back(call(0xDC, 0x0300));
  expected.push_back(call(0x67, 0x5700));
  expected.push_back(call(0x67, 0x7001));
  expected.push_back(call(0x67, 0x4500));
  EXPECT_EQ(rig.events(), expected);
}

TEST(TextScreen, SecondSaveKeepsTheFirstCopy) {
  test::Rig rig;
  const UserScreen screen = set_up_user_screen(rig, 1, 6);
  ASSERT_EQ(save_text_screen(rig.pc98, 1), 1);
  // Taken by value, so the second save cannot change what it is compared with.
  const TextScreenSave first = rig.pc98.text_save;
  run_over_the_screen(rig);
  rig.trace();
  // By now the screen holds the saver's leavings. Saving again would replace the user's only copy
  // with them, so the call returns 0 before it makes any interrupt.
  EXPECT_EQ(save_text_screen(rig.pc98, 1), 0);
  EXPECT_TRUE(rig.events().empty());
  EXPECT_EQ(rig.pc98.text_save.storage, first.storage);
  EXPECT_EQ(rig.pc98.text_save.cursor_line, first.cursor_line);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 1);
  EXPECT_EQ(restore_text_screen(rig.pc98), 1);
  expect_screen(rig, screen);
}

TEST(TextScreen, NothingSavedWhenNoMemoryWillTakeIt) {
  struct Case {
    const char* name;
    machine::MachineOptions options;
    uint16_t conventional_allowed;
  };
  machine::MachineOptions refused;  // a manager that refuses, set up below
  const Case cases[] = {
      {"no manager, conventional not allowed", no_manager(), 0},
      {"no manager, no block free", no_manager(16), 1},
      {"manager refuses, conventional not allowed", refused, 0},
  };
  for (const Case& c : cases) {
    test::Rig rig(c.options);
    // ems() is null in the cases without a manager.
    if (rig.m.ems()) rig.m.ems()->refuse_allocations(0x88);
    set_up_user_screen(rig, 1, 7);
    run_over_the_screen(rig);
    // Taken after the saver has run: with nothing saved, the restore must leave even this soiled
    // screen as it is.
    const auto text = text_vram(rig);
    EXPECT_EQ(save_text_screen(rig.pc98, c.conventional_allowed), 0) << c.name;
    EXPECT_EQ(rig.pc98.text_save.place, 0);
    rig.trace();
    EXPECT_EQ(restore_text_screen(rig.pc98), 0);
    EXPECT_TRUE(rig.events().empty()) << c.name;  // no control sequence, no call at all
    EXPECT_EQ(text_vram(rig), text);
  }
}

// Expanded memory can fail at two points: when pages are asked for, and when the text is moved
// into pages already granted. In the second case there is a handle to release before the block is
// tried.
TEST(TextScreen, ExpandedMemoryFailuresFallBackToABlock) {
  for (bool refuse : {true, false}) {
    test::Rig rig;
    const UserScreen screen = set_up_user_screen(rig, 0, 8);
    if (refuse) {
      rig.m.ems()->refuse_allocations(0x88);
    } else {
      rig.m.ems()->fail_next_move(0x80);
    }
    EXPECT_EQ(save_text_screen(rig.pc98, 1), 1);
    EXPECT_EQ(rig.pc98.text_save.place, 1);
    EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);  // a handle taken was given back first
    run_over_the_screen(rig);
    EXPECT_EQ(restore_text_screen(rig.pc98), 1);
    expect_screen(rig, screen);
  }
}

TEST(TextScreen, FailedMoveAtRestoreKeepsTheCopy) {
  test::Rig rig;
  const UserScreen screen = set_up_user_screen(rig, 0, 9);
  ASSERT_EQ(save_text_screen(rig.pc98, 1), 1);
  const uint16_t handle = rig.pc98.text_save.storage;
  run_over_the_screen(rig);
  // Set only after the save, so that the failure strikes the restore's move. It covers one move,
  // which lets the second restore below succeed.
  rig.m.ems()->fail_next_move(0x80);
  rig.trace();
  EXPECT_EQ(restore_text_screen(rig.pc98), 0);
  // The console steps ran; the copy and its handle stay.
  EXPECT_EQ(rig.interrupts(0x29).size(), 10u);
  EXPECT_EQ(rig.interrupts(0xDC).size(), 1u);
  EXPECT_EQ(rig.m.read8(0, 0x0711), 0);
  EXPECT_EQ(rig.pc98.text_save.place, 2);
  EXPECT_EQ(rig.pc98.text_save.storage, handle);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 1);
  EXPECT_EQ(rig.m.ems()->handle_bytes(handle), screen.text);
  // Nothing is lost: a later restore puts the screen back.
  EXPECT_EQ(restore_text_screen(rig.pc98), 1);
  expect_screen(rig, screen);
  EXPECT_EQ(rig.m.ems()->handles_in_use(), 0);
}

// The text ends in the flags as one character, '0' when no extension is found. The save and the
// restore each still make the two probes on INT 18h, but nothing beyond them.
TEST(TextScreen, NoLineBiosMeansNoFurtherCalls) {
  test::Rig rig;
  const std::string before(rig.pc98.line_bios_text.data());
  EXPECT_EQ(detect_line_bios(rig.pc98), 0);
  EXPECT_EQ(std::string(rig.pc98.line_bios_text.data()), before);
  EXPECT_EQ(before, "30BIOS_EXIST=0");
  rig.trace();
  ASSERT_EQ(save_text_screen(rig.pc98, 1), 1);
  ASSERT_EQ(restore_text_screen(rig.pc98), 1);
  const Events probes{call(0x18, 0x0B00), call(0x18, 0x1800)};
  Events both = probes;
  both.insert(both.end(), probes.begin(), probes.end());
  EXPECT_EQ(rig.interrupts(0x18), both);
}

// Each kind of 30-line extension is found by its own answer and told of the save (first form)
// and the restore (second form); the flags land in place of the text's last character.
TEST(TextScreen, LineBiosExtensionsAreToldOfTheSaveAndTheRestore) {
  using Kind = machine::Bios::LineExtension;
  // Only AX and BX of a recorded call are compared; the other registers do not matter here.
  struct Call {
    uint16_t ax, bx;
    bool operator==(const Call&) const = default;
  };
  struct Case {
    const char* name;
    Kind kind;
    bool ah7;
    uint8_t flags;
    // The flags added to '0' (30h): 80h gives B0h, 02h gives '2' and 06h gives '6'.
    char last_character;
    std::vector<Call> at_save;  // what the extension sees: the probes, then the first form
    std::vector<Call> at_restore;
  };
  const Call probe_0b{0x0B00, 0xC0A3}, probe_1800{0x1800, 0x5454}, query_1810{0x1810, 0x5454};
  const Case cases[] = {
      {"first kind", Kind::first_kind, false, 0x80, '\xB0',
       {probe_0b, probe_1800, {0xFF01, 0}}, {probe_0b, probe_1800, {0xFF02, 0}}},
      {"second kind", Kind::second_kind, false, 0x02, '2',
       {probe_0b, probe_1800, query_1810}, {probe_0b, probe_1800, query_1810}},
      {"second kind, AH bit 7", Kind::second_kind, true, 0x06, '6',
       {probe_0b, probe_1800, query_1810, {0x180A, 0x5454}},
       {probe_0b, probe_1800, query_1810, {0x180B, 0x5454}}},
  };
  for (const Case& c : cases) {
    test::Rig rig;
    machine::Bios& bios = rig.m.bios();
    bios.install_line_extension(c.kind, c.ah7);
    // Hands over the calls seen since the last time and installs the extension anew, so the save
    // and the restore are each judged by their own calls.
    const auto calls = [&] {
      std::vector<Call> seen;
      for (const machine::Registers& r : bios.line_extension_calls()) seen.push_back({r.ax, r.bx});
      bios.install_line_extension(c.kind, c.ah7);  // start a fresh record
      return seen;
    };
    EXPECT_EQ(detect_line_bios(rig.pc98), c.flags) << c.name;
    // "30BIOS_EXIST=" takes up indexes 0 to 12, so the flags' character is at 13.
    EXPECT_EQ(rig.pc98.line_bios_text[13], c.last_character) << c.name;
    EXPECT_EQ(std::string(rig.pc98.line_bios_text.data(), 13), "30BIOS_EXIST=");
    // Throws away the calls that detect_line_bios made, which would otherwise be counted with the
    // save's.
    calls();
    ASSERT_EQ(save_text_screen(rig.pc98, 1), 1);
    EXPECT_EQ(calls(), c.at_save) << c.name;
    ASSERT_EQ(restore_text_screen(rig.pc98), 1);
    EXPECT_EQ(calls(), c.at_restore) << c.name;
  }
}

}  // namespace
}  // namespace zav
