#include "app/life_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program.h"
#include "app_fixture.h"
#include "machine/keyboard_bios.h"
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

struct LifeCycleRun {
  int status = 0;
  std::string output;
  Names services;
  std::vector<machine::TraceEvent> trace;
};

// The program started as A:\ZAV.EXE with the given set, with ESC held from the start.
LifeCycleRun run_program(SetFault fault, bool with_files = true) {
  testing::TempDir dir;
  if (with_files) testing::write_pattern_set(dir.path(), fault);
  machine::Machine machine(testing::options_with_drive(dir.path()));
  machine.write8(0, 0x711, 1);  // function-key line shown
  machine.key_down(0);
  LifeCycleRun run;
  machine.hooks().output = [&run](std::string_view text) { run.output += text; };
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
  }
}

TEST(LifeCycle, PrepareAndRestoreLeaveTheMachineAsItWas) {
  testing::TempDir dir;
  machine::Machine machine(testing::options_with_drive(dir.path()));
  machine.write8(0, 0x500, 0x41);
  machine.write8(0xA000, 0x0000, 'Z');  // a character on the text screen
  machine.out(0xA6, 1);
  machine.write8(0xA800, 100, 0x5A);    // and something on graphics page 1
  machine.out(0xA6, 0);
  Pc98 pc98(machine);

  prepare_machine(pc98);
  EXPECT_EQ(machine.read8(0, 0x500), 0x41 | 0x20);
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

}  // namespace
}  // namespace zav
