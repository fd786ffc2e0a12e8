// The display controller's retrace timing, the graphics display switch, and the two pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/chips/display_controller.h"
#include "machine/chips/graphics_vram.h"
#include "bios_calls.h"
#include "machine/machine.h"
#include "early_sleeper.h"

namespace zav::machine {
namespace {

constexpr uint64_t ns_per_s = 1'000'000'000;

bool retrace_bit(Machine& m) { return (m.in(0xA0) & 0x20) != 0; }

// The program's retrace wait: until bit 5 reads 0, then until it reads 1.
void wait_retrace(Machine& m) {
  while (retrace_bit(m)) {
  }
  while (!retrace_bit(m)) {
  }
}

TEST(Retrace, FiftySixPointFourTwoRetracesASecond) {
  Machine m;
  int hooked = 0;
  m.hooks().retrace = [&] { ++hooked; };
  int waits = 0;
  uint64_t frame = 0;
  while (true) {
    wait_retrace(m);
    if (m.clock().now_ns() >= 100 * ns_per_s) break;
    // Each wait ends exactly at the start of the next frame's vertical blank.
    ASSERT_EQ(m.clock().now_ns(), DisplayController::retrace_start(frame)) << "wait " << waits;
    ++waits;
    ++frame;
  }
  EXPECT_EQ(waits, 5642);
  EXPECT_EQ(hooked, 5643);  // the one that ended the loop, past 100 s, was seen too
}

TEST(Retrace, LateWakeUpsDropNoRefresh) {
  // A busy host may wake a retrace wait later than the 1.6 ms the blank lasts; the poll must
  // still see the retrace it slept for, so the frames keep to 56.42 a second.
  MachineOptions options;
  options.clock.virtual_wake_delay_ns = 2'500'000;
  Machine m(options);
  int waits = 0;
  while (m.clock().now_ns() < 100 * ns_per_s) {
    wait_retrace(m);
    ++waits;
  }
  EXPECT_EQ(waits, 5642);
}

TEST(Retrace, TimingOfOneFrame) {
  // 440 lines of which the last 40 are the blank: 17.724 ms a frame, 1.611 ms of retrace.
  const uint64_t start = DisplayController::retrace_start(0);
  const uint64_t end = DisplayController::line_start(440);
  EXPECT_NEAR(static_cast<double>(end), 1e9 / 56.42, 1.0);
  EXPECT_NEAR(static_cast<double>(end - start), 40.0 / 440.0 * 1e9 / 56.42, 2.0);
  EXPECT_FALSE(DisplayController::in_retrace(start - 1));
  EXPECT_TRUE(DisplayController::in_retrace(start));
  EXPECT_TRUE(DisplayController::in_retrace(end - 1));
  EXPECT_FALSE(DisplayController::in_retrace(end));
  EXPECT_EQ(DisplayController::next_change(0), start);
  EXPECT_EQ(DisplayController::next_change(start), end);
  // Exactly 5642 frames in 100 s, however far on.
  EXPECT_EQ(DisplayController::line_start(5642 * 440), 100 * ns_per_s);
  const uint64_t million = 1'000'000;
  EXPECT_EQ(DisplayController::line_start(million * 5642 * 440), million * 100 * ns_per_s);
  EXPECT_EQ(DisplayController::line_at(million * 100 * ns_per_s), million * 5642 * 440);
}

TEST(Retrace, WaitStartedOutsideARetraceEndsAtTheFirstStart) {
  Machine m;
  m.clock().advance(5'000'000);  // 5 ms into the first frame
  wait_retrace(m);
  EXPECT_EQ(m.clock().now_ns(), DisplayController::retrace_start(0));
}

TEST(Retrace, WaitStartedInsideARetraceWaitsForTheNextOne) {
  Machine m;
  m.clock().advance(DisplayController::retrace_start(0) + 100'000);
  EXPECT_TRUE(retrace_bit(m));
  wait_retrace(m);
  EXPECT_EQ(m.clock().now_ns(), DisplayController::retrace_start(1));
  // Straight after a wait, the next wait is one whole frame later.
  wait_retrace(m);
  EXPECT_EQ(m.clock().now_ns(), DisplayController::retrace_start(2));
}

TEST(Retrace, RepeatedReadsWaitForTheBitToChange) {
  Machine m;
  std::vector<bool> seen;
  for (int i = 0; i < 6; ++i) seen.push_back(retrace_bit(m));
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_EQ(m.clock().now_ns(), DisplayController::retrace_start(2));
  // The text controller's status follows the same timing, with its own last value.
  EXPECT_EQ(m.in(0x60) & 0x20, 0x20);
  EXPECT_EQ(m.in(0x60) & 0x20, 0x00);
}

TEST(Retrace, PeriodIsOneFrameInWholeNanoseconds) {
  for (const uint64_t frame : {0ull, 1ull, 5641ull, 5642ull, 1'000'000ull}) {
    const auto gap = static_cast<int64_t>(DisplayController::retrace_start(frame + 1) -
                                          DisplayController::retrace_start(frame));
    EXPECT_TRUE(gap == DisplayController::period_ns || gap == DisplayController::period_ns + 1)
        << "frame " << frame << ": " << gap;
  }
}

TEST(Retrace, GoesOnWhileTheGraphicsDisplayIsOff) {
  Machine m;
  test::switch_graphics_display(m, false);
  wait_retrace(m);
  wait_retrace(m);
  EXPECT_EQ(m.clock().now_ns(), DisplayController::retrace_start(1));
}

TEST(Retrace, RealPacingSleepsUntilTheEdge) {
  MachineOptions options;
  options.clock.pacing = Pacing::real;
  Machine m(options);
  wait_retrace(m);
  // The wait slept at least until the first vertical blank began.
  EXPECT_GE(m.clock().now_ns(), DisplayController::retrace_start(0));
}

TEST(Retrace, RealPacingSleepsOncePerRefresh) {
  MachineOptions options;
  options.clock.pacing = Pacing::real;
  Machine m(options);
  wait_retrace(m);
  // Counted by the retraces seen, not the clock's frame number: a host that wakes late (a loaded
  // machine, a sanitizer build) may return after its blank has ended.
  int retraces = 0;
  m.hooks().retrace = [&] { ++retraces; };
  const uint64_t sleeps = m.clock().sleeps();
  for (int i = 0; i < 10; ++i) wait_retrace(m);
  // The wait for the end of each blank moves the clock on instead of sleeping; every call still
  // waits for a blank of its own.
  EXPECT_LE(m.clock().sleeps() - sleeps, 10u);
  EXPECT_EQ(retraces, 10);
}

TEST(Retrace, RealPacingKeepsThePaceWhenTheHostsSleeperWakesEarly) {
  // A browser's timer wakes up to a millisecond early: every retrace still waits for its own
  // blank, so 564 of them take 10 s of the steady clock, as the display's 56.42 a second do.
  testing::EarlySleeper host;
  MachineOptions options;
  options.clock = host.options();
  const int64_t start = host.now;
  Machine m(options);
  int retraces = 0;
  m.hooks().retrace = [&] { ++retraces; };
  for (int i = 0; i < 564; ++i) wait_retrace(m);
  EXPECT_EQ(retraces, 564);
  EXPECT_EQ(m.clock().now_ns(), DisplayController::retrace_start(563));
  EXPECT_EQ(host.now - start, static_cast<int64_t>(DisplayController::retrace_start(563)));
  EXPECT_EQ(m.clock().sleeps(), 564u);
}

TEST(GraphicsDisplay, SwitchRecordsStateAndCallsTheHook) {
  Machine m;
  std::vector<bool> calls;
  m.hooks().graphics_display = [&](bool on) { calls.push_back(on); };
  EXPECT_FALSE(m.graphics_display_on());
  test::switch_graphics_display(m, true);
  EXPECT_TRUE(m.graphics_display_on());
  test::switch_graphics_display(m, false);
  EXPECT_FALSE(m.graphics_display_on());
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST(Pages, AccessPageRoutesAndDisplayPageShows) {
  Machine m;
  std::vector<int> shown;
  m.hooks().display_page = [&](int page) { shown.push_back(page); };
  test::switch_graphics_display(m, true);
  m.out(0x6A, 0x01);
  m.out(0xA8, 1);
  m.out(0xAE, 15);  // colour 1: blue

  m.out(0xA6, 1);
  m.write8(0xA800, 0, 0x80);  // top-left pixel of page 1 in colour 1
  EXPECT_EQ(m.access_page(), 1);
  EXPECT_EQ(m.vram().plane(1, 0)[0], 0x80);
  EXPECT_EQ(m.vram().plane(0, 0)[0], 0x00);
  EXPECT_EQ(m.read8(0xA800, 0), 0x80);
  m.out(0xA6, 2);  // only bit 0 counts
  EXPECT_EQ(m.read8(0xA800, 0), 0x00);

  std::vector<uint32_t> pixels(640 * 400);
  m.scan_out(pixels);
  EXPECT_EQ(pixels[0], 0x000000u);  // page 0 on show
  m.out(0xA4, 0x11);
  EXPECT_EQ(m.display_page(), 1);
  m.scan_out(pixels);
  EXPECT_EQ(pixels[0], 0x0000FFu);
  EXPECT_EQ(pixels[1], 0x000000u);
  test::show_page(m, 0);
  EXPECT_EQ(shown, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace zav::machine
