#include "host/run_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "host/png_writer.h"
#include "host/termination_signals.h"
#include "machine/machine.h"
#include "png_reader.h"
#include "stand_in_program.h"
#include "support/temp_folder.h"

namespace zav::host {
namespace {

using testing::Picture;
using testing::StandInProgram;

// A screen that records what the run does with it; a test may act on the input at a pump, or
// make each present take a while. Its calls come from the present thread.
struct FakeScreen final : Screen {
  bool can_open = true;
  std::chrono::milliseconds present_time{0};
  std::atomic<int> opens = 0;
  std::atomic<int> presents = 0;
  std::atomic<int> pumps = 0;
  std::atomic<int> closes = 0;
  std::atomic<bool> stopped = false;
  std::atomic<int> last_line = -1;  // the white line of the last picture presented
  std::function<void(InputSink&, int pump)> on_pump;

  bool open(std::string& error) override {
    ++opens;
    if (!can_open) error = "no display here";
    return can_open;
  }
  void present(std::span<const uint32_t> picture) override {
    ++presents;
    last_line = -1;
    for (int y = 0; y < 400; ++y) {
      if (picture[static_cast<std::size_t>(y) * 640] == testing::stand_in_white) last_line = y;
    }
    if (present_time.count() > 0) std::this_thread::sleep_for(present_time);
  }
  void pump_events(InputSink& input) override {
    const int pump = ++pumps;
    if (on_pump) on_pump(input, pump);
  }
  void stop_drawing() override { stopped = true; }
  void close() override { ++closes; }
};

machine::MachineOptions machine_with(machine::Pacing pacing) {
  machine::MachineOptions options;
  options.clock.pacing = pacing;
  return options;
}

// The line drawn white in a stand-in screenshot (-1: none, -2: more than one).
int white_line(const Picture& picture) {
  int found = -1;
  for (int y = 0; y < picture.height; ++y) {
    if (picture.at(0, y) == testing::stand_in_white && picture.at(639, y) == testing::stand_in_white) {
      if (found != -1) return -2;
      found = y;
    } else if (picture.at(320, y) != 0) {
      return -2;
    }
  }
  return found;
}

TEST(RunLoop, FramesLimitEndsTheRunWithTheScreenshotOfThatFrame) {
  for (uint64_t frames : {1u, 7u, 150u}) {
    machine::Machine machine(machine_with(machine::Pacing::virtual_time));
    StandInProgram program;
    RunSettings settings;
    settings.frames = frames;
    const test::TempFolder folder;
    const std::filesystem::path shot = folder.path() / "frames.png";
    settings.screenshot = png_screenshot(shot);
    const RunReport report = run_program(machine, program.entry(), settings, nullptr);

    EXPECT_EQ(report.status, 0);
    EXPECT_FALSE(report.host_failed);
    EXPECT_EQ(report.frames, frames);
    EXPECT_EQ(program.frames_shown, static_cast<int>(frames)) << "no frame after the limit";
    EXPECT_TRUE(program.shut_down);
    const Picture picture = testing::read_png(shot);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    EXPECT_EQ(white_line(picture), static_cast<int>(frames));
  }
}

TEST(RunLoop, TerminationSignalEndsTheRunWithinAFrameAfterTheShutDown) {
  install_termination_signals();
  clear_termination_request();
  machine::Machine machine(machine_with(machine::Pacing::virtual_time));
  StandInProgram program;
  program.after_frame = [](int frame) {
    if (frame == 5) raise(SIGTERM);
  };
  FakeScreen screen;
  RunSettings settings;
  const test::TempFolder folder;
  const std::filesystem::path shot = folder.path() / "signal.png";
  settings.screenshot = png_screenshot(shot);
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  clear_termination_request();

  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(exit_status(report), 0);
  EXPECT_TRUE(program.shut_down);
  EXPECT_LE(program.frames_shown, 6);
  EXPECT_TRUE(screen.stopped) << "a daemon's window is left alone after its SIGTERM";
  EXPECT_EQ(white_line(testing::read_png(shot)), 5);
}

TEST(RunLoop, WindowOpensOnlyWhenTheGraphicsDisplayGoesOn) {
  machine::Machine machine;
  StandInProgram program;
  program.graphics = false;
  FakeScreen screen;
  const RunReport report = run_program(machine, program.entry(), {}, &screen);
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(screen.opens, 0);

  machine::Machine machine2;
  StandInProgram program2;
  program2.stop_after_frames = 3;
  const RunReport report2 = run_program(machine2, program2.entry(), {}, &screen);
  EXPECT_EQ(screen.opens, 1);
  EXPECT_EQ(report2.frames, 3u);
}

TEST(RunLoop, NoWindowSaysSoAndStillShutsTheMachineDown) {
  machine::Machine machine;
  StandInProgram program;
  FakeScreen screen;
  screen.can_open = false;
  const RunReport report = run_program(machine, program.entry(), {}, &screen);
  EXPECT_TRUE(program.shut_down);
  // The machine goes on while the window opens; the failure then ends the run.
  EXPECT_LT(program.frames_shown, program.stop_after_frames);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "zav: cannot open a window: no display here");
  EXPECT_EQ(exit_status(report), 1);
}

TEST(RunLoop, ClosingTheWindowEndsTheRunAsEscDoes) {
  machine::Machine machine;  // virtual clock: one present per 17.7 ms of wall time at most
  StandInProgram program;
  FakeScreen screen;
  screen.on_pump = [](InputSink& input, int pump) {
    if (pump == 3) input.close_requested();
  };
  const RunReport report = run_program(machine, program.entry(), {}, &screen);
  EXPECT_EQ(exit_status(report), 0);
  EXPECT_TRUE(program.shut_down);
  EXPECT_GE(screen.pumps, 3);
  EXPECT_EQ(screen.closes, 1) << "the screen is given up once the run is over";
}

TEST(RunLoop, EscFromTheUserKeepsThePictureOnShowAtThatMoment) {
  machine::Machine machine(machine_with(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  screen.on_pump = [&](InputSink& input, int pump) {
    if (pump == 4) {
      input.key_down(0x00);
      input.key_up(0x00);  // a tap: the program still sees it at its next look
      input.key_down(0x00);
    }
  };
  // The key reaches the machine at a retrace, before the program shows the frame it drew
  // last; it then sees ESC once that frame is on show, and stops.
  int frame_at_esc = -1;
  program.after_frame = [&](int frame) {
    if (frame_at_esc < 0 && (machine.read8(0, 0x052A) & 1) != 0) frame_at_esc = frame - 1;
  };
  RunSettings settings;
  const test::TempFolder folder;
  const std::filesystem::path shot = folder.path() / "esc.png";
  settings.screenshot = png_screenshot(shot);
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_EQ(report.status, 0);
  EXPECT_TRUE(program.shut_down);
  EXPECT_GE(frame_at_esc, 1);
  EXPECT_EQ(white_line(testing::read_png(shot)), frame_at_esc);
}

TEST(RunLoop, RealPacingPresentsEveryRetraceAndKeepsTheDisplayRate) {
  machine::Machine machine(machine_with(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  RunSettings settings;
  settings.frames = 30;
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_EQ(report.frames, 30u);
  EXPECT_GE(screen.presents, 29);
  EXPECT_LE(screen.presents, 31);
  EXPECT_EQ(report.presented, static_cast<uint64_t>(screen.presents.load()));
  // 30 refreshes of 17.72 ms: about 0.53 s; a generous window for a busy machine.
  EXPECT_GT(report.seconds, 0.45);
  EXPECT_LT(report.seconds, 2.0);
}

TEST(RunLoop, SlowScreenNeverHoldsTheMachineBackAndShowsTheNewestPicture) {
  machine::Machine machine(machine_with(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  screen.present_time = std::chrono::milliseconds(60);  // three and more refreshes a present
  RunSettings settings;
  settings.frames = 40;
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_EQ(report.frames, 40u);
  // 40 refreshes: 0.71 s at the display's rate, where waiting for each present would take 2.4 s.
  EXPECT_LT(report.seconds, 1.6);
  EXPECT_LT(screen.presents, 25) << "pictures the screen had no time for are skipped";
  EXPECT_GE(screen.presents, 5);
  EXPECT_EQ(report.presented, static_cast<uint64_t>(screen.presents.load()));
  // The last present showed the newest picture handed over: the frame on show at the end.
  EXPECT_GE(screen.last_line, 39);
}

TEST(RunLoop, UnchangedPictureIsNotHandedOverAgain) {
  // Shows one frame, waits twenty refreshes, changes one colour, waits five more.
  auto still = [](machine::Machine& m, int, const char* const*) {
    auto wait_retrace = [&m] {
      while ((m.in(0xA0) & 0x20) != 0) {
      }
      while ((m.in(0xA0) & 0x20) == 0) {
      }
    };
    m.out(0x6A, 0x01);
    machine::Registers regs;
    regs.set_ah(0x40);
    m.interrupt(0x18, regs);
    m.out(0xA6, 1);
    m.out(0xA4, 1);  // one frame on show
    for (int i = 0; i < 20; ++i) wait_retrace();
    m.out(0xA8, 0);
    m.out(0xAC, 15);
    for (int i = 0; i < 5; ++i) wait_retrace();
    m.fill(0xA800, 0, 0xFF, 80);  // the page on show drawn into
    for (int i = 0; i < 5; ++i) wait_retrace();
    return 0;
  };
  machine::Machine machine(machine_with(machine::Pacing::real));
  FakeScreen screen;
  const RunReport report = run_program(machine, still, {}, &screen);
  EXPECT_EQ(screen.presents, 3) << "the first picture, the new colour, the new line";
  EXPECT_EQ(report.frames, 1u);
  EXPECT_EQ(report.presented, 1u) << "three pictures of one frame";
}

TEST(RunLoop, InlinePresentsOnTheMachinesThread) {
  machine::Machine machine(machine_with(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  const auto machine_thread = std::this_thread::get_id();
  bool elsewhere = false;
  screen.on_pump = [&](InputSink&, int) { elsewhere |= std::this_thread::get_id() != machine_thread; };
  RunSettings settings;
  settings.frames = 10;
  settings.present_mode = PresentMode::inline_calls;
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_FALSE(elsewhere);
  EXPECT_GE(report.presented, 9u);
  EXPECT_EQ(screen.closes, 1);
}

TEST(RunLoop, WithoutRetraceWaitsPresentsAtTheDisplayRateNotPerFrame) {
  for (machine::Pacing pacing : {machine::Pacing::real, machine::Pacing::virtual_time}) {
    machine::Machine machine(machine_with(pacing));
    StandInProgram program;
    program.wait_for_retrace = false;
    FakeScreen screen;
    RunSettings settings;
    settings.seconds = 0.3;
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    EXPECT_TRUE(program.shut_down);
    EXPECT_GT(report.frames, 100u) << "drawing is not held back";
    const double refreshes = report.seconds / 0.017723;
    EXPECT_LE(screen.presents, refreshes + 2);
    EXPECT_GE(screen.presents, refreshes / 3) << "the picture still moves";
  }
}

TEST(RunLoop, SecondsLimitIsWallClock) {
  machine::Machine machine(machine_with(machine::Pacing::real));
  StandInProgram program;
  RunSettings settings;
  settings.seconds = 0.25;
  const auto start = std::chrono::steady_clock::now();
  const RunReport report = run_program(machine, program.entry(), settings, nullptr);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(program.shut_down);
  EXPECT_GE(elapsed, 0.25);
  EXPECT_LT(elapsed, 1.0);
  // 56.42 frames a second.
  EXPECT_NEAR(static_cast<double>(report.frames), 0.25 * 56.42, 4.0);
}

TEST(RunLoop, ProgramStatusAndTerminationPassThrough) {
  machine::Machine machine;
  auto returns_255 = [](machine::Machine&, int argc, const char* const* argv) {
    EXPECT_EQ(argc, 3);
    EXPECT_STREQ(argv[0], "A:\\ZAV.EXE");
    EXPECT_STREQ(argv[1], "/X");
    EXPECT_STREQ(argv[2], "-s");
    EXPECT_EQ(argv[3], nullptr);
    return 255;
  };
  RunSettings settings;
  settings.program_args = {"/X", "-s"};
  EXPECT_EQ(exit_status(run_program(machine, returns_255, settings, nullptr)), 255);

  auto terminated = [](machine::Machine&, int, const char* const*) -> int {
    throw machine::ProgramTerminated{3};
  };
  EXPECT_EQ(run_program(machine, terminated, {}, nullptr).status, 3);
}

TEST(RunLoop, ScreenshotThatCannotBeWrittenFailsTheRun) {
  machine::Machine machine;
  StandInProgram program;
  RunSettings settings;
  settings.frames = 2;
  settings.screenshot = png_screenshot("/no/such/directory/shot.png");
  const RunReport report = run_program(machine, program.entry(), settings, nullptr);
  EXPECT_TRUE(program.shut_down);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("/no/such/directory/shot.png"), std::string::npos);
  EXPECT_EQ(exit_status(report), 1);
}

TEST(RunLoop, StatsLine) {
  RunReport report;
  report.frames = 1693;
  report.seconds = 30.0;
  report.presented = 1690;
  EXPECT_EQ(stats_line(report), "1693 frames in 30.00 s, 56.43 frames/s, 1690 presented");
}

}  // namespace
}  // namespace zav::host
