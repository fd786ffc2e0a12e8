#include "app/life_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/pattern_set.h"
#include "app/program.h"
#include "app_fixture.h"
#include "machine/firmware/ems_manager.h"
#include "machine/firmware/keyboard_bios.h"
#include "machine/machine.h"

namespace zav {
namespace {

using testing::SetFault;
using Names = std::vector<std::string>;

const Names start_up{"install_break_handler", "ems",  // text screen, then graphics page 1
                     "graphics_start",        "graphics_on",        "reset_palette",
                     "clear_text_screen",     "hide_cursor",        "hide_function_keys",
                     "detect_joystick"};
// The function-key line was shown when the text screen was saved, so the text screen's own
// restore shows it again after the shut-down's step.
const Names shut_down{"reset_palette",      "flush_keyboard",      "ems", "graphics_off",
                      "show_function_keys", "show_cursor",         "show_function_keys",
                      "show_console_cursor", "console_cursor",     "ems"};

Names concat(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The machine's state whenever the graphics display is switched, and when a message is written:
// it shows the steps that leave no trace of port writes or interrupts (the key beep flag) and
// which of the saves and restores have run (expanded memory handles held).
struct Snapshot {
  std::string event;  // "on", "off" or "output"
  bool beep_muted;
  int ems_handles;
  std::size_t keys_buffered;
  bool operator==(const Snapshot&) const = default;
};

struct LifeCycleRun {
  int status = 0;
  std::string output;
  Names services;
  std::vector<machine::TraceEvent> trace;
  std::vector<Snapshot> snapshots;
};

// The program started as A:\ZAV.EXE with the given set, with ESC held from the start.
LifeCycleRun run_program(SetFault fault, bool with_files = true) {
  test::TempFolder dir;
  if (with_files) testing::write_pattern_set(dir.path(), fault);
  machine::Machine machine(testing::options_with_drive(dir.path()));
  machine.write8(0, 0x711, 1);  // function-key line shown
  machine.key_down(0);
  machine.type_key(0x1C0D);  // a key typed before the start is emptied out with the run's
  LifeCycleRun run;
  auto snapshot = [&machine, &run](const std::string& event) {
    run.snapshots.push_back({event, (machine.read8(0, 0x500) & 0x20) != 0,
                             machine.ems()->handles_in_use(), machine.keyboard().buffered()});
  };
  machine.hooks().graphics_display = [snapshot](bool on) { snapshot(on ? "on" : "off"); };
  machine.hooks().output = [&run, snapshot](std::string_view text) {
    if (run.output.empty()) snapshot("output");
    run.output += text;
  };
  machine.set_trace(true);
  const char* argv[] = {"A:\\ZAV.EXE"};
  run.status = program_main(machine, 1, argv);
  run.trace = machine.trace();
  run.services = testing::service_names(run.trace);
  EXPECT_EQ(machine.read8(0, 0x500) & 0x20, 0) << "key beep left muted";
  EXPECT_FALSE(machine.graphics_display_on());
  return run;
}

TEST(LifeCycle, StartUpAndShutDownRunInTheirOrderAroundTheFrameLoop) {
  const LifeCycleRun run = run_program(SetFault::none);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  // Seed, five loads, then the frame loop's set-up (display off while the pages are made
  // ready, then on); ESC is already held, so no frame follows.
  EXPECT_EQ(run.services, concat({start_up, {"time", "load", "graphics_off", "graphics_on"},
                                  shut_down}));
  // The key beep is muted and the text screen and graphics page 1 are saved (two handles)
  // before the graphics start; the keyboard is emptied and page 1 put back (its handle freed)
  // before the graphics stop, and the beep comes back only after it.
  EXPECT_EQ(run.snapshots, (std::vector<Snapshot>{{"on", true, 2, 1},
                                                  {"off", true, 2, 1},
                                                  {"on", true, 2, 1},
                                                  {"off", true, 1, 0}}));
}

TEST(LifeCycle, ALoadFailureRestoresTheMachineBeforeTheMessageAndReportsFailure) {
  struct Case {
    const char* what;
    SetFault fault;
    bool with_files;
  };
  const Case cases[] = {{"no files at all", SetFault::none, false},
                        {"a missing file", SetFault::missing_first_file, true},
                        {"a truncated file", SetFault::truncated_file, true},
                        {"a set without entry 40", SetFault::no_erase_block, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LifeCycleRun run = run_program(c.fault, c.with_files);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "\nerror : can't load data\n\n");
    EXPECT_EQ(run.services, concat({start_up, {"time", "load"}, shut_down, {"output"}}));
    // The message comes once everything is back: no handle held, the key beep on again.
    EXPECT_EQ(run.snapshots, (std::vector<Snapshot>{{"on", true, 2, 1},
                                                    {"off", true, 1, 0},
                                                    {"output", false, 0, 0}}));
  }
}

TEST(LifeCycle, PrepareAndRestoreLeaveTheMachineAsItWas) {
  test::TempFolder dir;
  machine::Machine machine(testing::options_with_drive(dir.path()));
  machine.write8(0, 0x500, 0x41);
  machine.write8(0xA000, 0x0000, 'Z');  // a character on the text screen
  machine.out(0xA6, 1);
  machine.write8(0xA800, 100, 0x5A);    // and something on graphics page 1
  machine.out(0xA6, 0);
  Pc98 pc98(machine);

  prepare_machine(pc98);
  EXPECT_EQ(machine.read8(0, 0x500), 0x41 | 0x20);
  // The text screen is saved before graphics page 1: it holds the first handle.
  EXPECT_EQ(pc98.text_save.place, 2);
  EXPECT_NE(pc98.graphics_backup.handle, 0);
  EXPECT_LT(pc98.text_save.storage, pc98.graphics_backup.handle);
  EXPECT_TRUE(machine.graphics_display_on());
  EXPECT_NE(machine.read8(0xA000, 0), 'Z');
  machine.type_key(0x1C0D);

  restore_machine(pc98);
  EXPECT_EQ(machine.read8(0, 0x500), 0x41);
  EXPECT_EQ(machine.read8(0xA000, 0), 'Z');
  EXPECT_FALSE(machine.graphics_display_on());
  EXPECT_EQ(machine.keyboard().buffered(), 0u);
  machine.out(0xA6, 1);
  EXPECT_EQ(machine.read8(0xA800, 100), 0x5A);
}

TEST(PatternSet, CompleteOnlyWithEveryEntryFromZeroToForty) {
  struct Case {
    int empty;  // the one entry left empty, -1 for none
    bool complete;
  };
  // The digits, the title, the first and last wanderer kind and the erase block are all needed;
  // entries past 40 are not.
  const Case cases[] = {{-1, true}, {0, false},  {10, false}, {33, false},
                        {34, false}, {39, false}, {40, false}, {41, true}};
  for (const Case& c : cases) {
    PatternTable table;
    for (int index = 0; index < 45; ++index) table.size[index] = 0x0210;
    if (c.empty >= 0) table.size[c.empty] = 0;
    EXPECT_EQ(pattern_set_complete(table), c.complete) << c.empty;
  }
}

}  // namespace
}  // namespace zav
