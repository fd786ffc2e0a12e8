// How every host and the harness start the program, count its frames and end it.
#include "host/program_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"

namespace zav::host {
namespace {

TEST(FrameRule, AFrameIsTheOtherPagePutOnShowWhileTheDisplayIsOn) {
  struct Step {
    int page;
    bool display_on;
    bool frame;
  };
  const Step steps[] = {
      {0, false, false},  // the start-up's page 0 over page 0, display off
      {0, true, false},   // again with the display on: still the same page
      {1, true, true},
      {1, true, false},   // written twice
      {0, true, true},
      {1, false, false},  // the shut-down's, display off
      {0, true, true},    // the page before the display went off is the one on show
  };
  FrameRule rule(0);
  for (const Step& step : steps) {
    EXPECT_EQ(rule.page_written(step.page, step.display_on), step.frame)
        << "page " << step.page << (step.display_on ? " on" : " off");
  }
}

struct Counting final : ProgramEvents {
  std::vector<bool> pages;  // page_written, new frame or not
  void page_written(bool new_frame) override { pages.push_back(new_frame); }
};

TEST(ProgramDriver, RunsTheProgramWithItsPathCountsFramesAndHoldsEscToEnd) {
  machine::Machine machine;
  Counting events;
  ProgramDriver driver(machine, events);
  std::vector<std::string> seen;
  auto program = [&](machine::Machine& m, int argc, const char* const* argv) -> int {
    for (int i = 0; i < argc; ++i) seen.emplace_back(argv[i]);
    EXPECT_EQ(argv[argc], nullptr);
    machine::Registers regs;
    regs.set_ah(0x40);  // graphics display on
    m.interrupt(0x18, regs);
    m.out(0xA4, 1);
    driver.end();
    driver.key_up(esc_key);  // the user lets ESC go: still held for the program
    EXPECT_NE(m.read8(0, 0x052A) & 1, 0);
    m.out(0xA4, 1);
    m.out(0xA4, 0);
    throw machine::ProgramTerminated{7};  // MS-DOS ends it
  };
  const std::vector<std::string> arguments{"/B", "/S"};
  EXPECT_EQ(driver.run(program, arguments), 7);
  EXPECT_EQ(seen, (std::vector<std::string>{program_path, "/B", "/S"}));
  EXPECT_EQ(events.pages, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(driver.frames(), 2u);
  EXPECT_TRUE(driver.ending());
}

}  // namespace
}  // namespace zav::host
