#include "host/run_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "host/png_writer.h"
#include "host/termination_signals.h"
#include "machine/machine.h"
#include "png_reader.h"
#include "stand_in_program.h"
#include "temp_files.h"

namespace zav::host {
namespace {

using testing::Picture;
using testing::StandInProgram;
using testing::temp_file;

// A screen that records what the run does with it; a test may act on the input at a pump.
struct FakeScreen final : Screen {
  bool can_open = true;
  int opens = 0;
  int presents = 0;
  int pumps = 0;
  bool stopped = false;
  std::function<void(InputSink&, int pump)> on_pump;

  bool open(std::string& error) override {
    ++opens;
    if (!can_open) error = "no display here";
    return can_open;
  }
  void present(std::span<const uint32_t>) override { ++presents; }
  void pump_events(InputSink& input) override {
    ++pumps;
    if (on_pump) on_pump(input, pumps);
  }
  void stop_drawing() override { stopped = true; }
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
    const std::filesystem::path shot = temp_file("frames.png");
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
  const std::filesystem::path shot = temp_file("signal.png");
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
  EXPECT_LE(program.frames_shown, 1);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("no display here"), std::string::npos);
  EXPECT_NE(report.errors[0].find("--headless"), std::string::npos);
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
  EXPECT_EQ(screen.pumps, 3);
}

TEST(RunLoop, EscFromTheUserKeepsThePictureOnShowAtThatMoment) {
  machine::Machine machine(machine_with(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  int frame_at_esc = -1;
  screen.on_pump = [&](InputSink& input, int pump) {
    if (pump == 4) {
      frame_at_esc = program.frames_shown;
      input.key_down(0x00);
      input.key_up(0x00);  // a tap: the program still sees it at its next look
      input.key_down(0x00);
    }
  };
  RunSettings settings;
  const std::filesystem::path shot = temp_file("esc.png");
  settings.screenshot = png_screenshot(shot);
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_EQ(report.status, 0);
  EXPECT_TRUE(program.shut_down);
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
  // 30 refreshes of 17.72 ms: about 0.53 s; a generous window for a busy machine.
  EXPECT_GT(report.seconds, 0.45);
  EXPECT_LT(report.seconds, 2.0);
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
  EXPECT_EQ(stats_line(report), "1693 frames in 30.00 s, 56.43 frames/s");
}

}  // namespace
}  // namespace zav::host
