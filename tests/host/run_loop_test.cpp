#include "host/run_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "linux/png_writer.h"
#include "host/termination_signals.h"
#include "machine/machine.h"
#include "fake_time.h"
#include "png_reader.h"
#include "stand_in_program.h"
#include "support/temp_folder.h"

namespace zav::host {
namespace {

using testing::Picture;
using testing::StandInProgram;

// A screen that records what the run does with it; a test may act on the input at a pump, or
// hold a present until it lets it go. Its calls come from the present thread.
struct FakeScreen final : Screen {
  bool can_open = true;
  std::atomic<int> opens = 0;
  std::atomic<int> presents = 0;
  std::atomic<int> pumps = 0;
  std::atomic<int> closes = 0;
  std::atomic<bool> stopped = false;
  std::atomic<int> last_line = -1;  // the white line of the last picture presented
  std::function<void(InputSink&, int pump)> on_pump;
  // Held: the first present waits until release() (or, should the run never get there, a
  // long while, noted in held_too_long).
  bool hold_first_present = false;
  std::atomic<bool> held_too_long = false;

  void release() {
    {
      std::lock_guard lock(hold_mutex);
      released = true;
    }
    hold_wake.notify_all();
  }

  std::function<void()> before_open;  // on the present thread, before open answers
  bool open(std::string& error) override {
    if (before_open) before_open();
    ++opens;
    if (!can_open) error = "no display here";
    return can_open;
  }
  void present(std::span<const uint32_t> picture) override {
    if (++presents == 1 && hold_first_present) {
      std::unique_lock lock(hold_mutex);
      if (!hold_wake.wait_for(lock, std::chrono::seconds(30), [this] { return released; })) {
        held_too_long = true;
      }
    }
    last_line = -1;
    for (int y = 0; y < 400; ++y) {
      if (picture[static_cast<std::size_t>(y) * 640] == testing::stand_in_white) last_line = y;
    }
  }
  void pump_events(InputSink& input) override {
    const int pump = ++pumps;
    if (on_pump) on_pump(input, pump);
    { std::lock_guard lock(hold_mutex); }  // a waiter between its look and its wait hears this
    pump_wake.notify_all();
  }
  // Returns once the screen has been pumped n times (on its own thread, as it can).
  void wait_for_pumps(int n) {
    std::unique_lock lock(hold_mutex);
    pump_wake.wait(lock, [&] { return pumps >= n; });
  }
  void stop_drawing() override { stopped = true; }
  void close() override { ++closes; }

 private:
  std::mutex hold_mutex;
  std::condition_variable hold_wake;
  std::condition_variable pump_wake;
  bool released = false;
};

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

RunSettings inline_settings() {
  RunSettings settings;
  settings.present_mode = PresentMode::inline_calls;
  return settings;
}

constexpr PresentMode both_modes[] = {PresentMode::inline_calls, PresentMode::own_thread};

TEST(RunLoop, FramesLimitEndsTheRunWithTheScreenshotOfThatFrame) {
  for (uint64_t frames : {1u, 7u, 150u}) {
    testing::FakeTime time;
    machine::Machine machine(time.machine(machine::Pacing::virtual_time));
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
  for (const PresentMode mode : both_modes) {
    install_termination_signals();
    clear_termination_request();
    testing::FakeTime time;
    machine::Machine machine(time.machine(machine::Pacing::virtual_time));
    StandInProgram program;
    program.after_frame = [](int frame) {
      if (frame == 5) raise(SIGTERM);
    };
    FakeScreen screen;
    RunSettings settings;
    settings.present_mode = mode;
    const test::TempFolder folder;
    const std::filesystem::path shot = folder.path() / "signal.png";
    settings.screenshot = png_screenshot(shot);
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    clear_termination_request();

    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(exit_status(report), 0);
    EXPECT_TRUE(program.shut_down);
    EXPECT_EQ(program.frames_shown, 6) << "ESC is seen at the next frame";
    EXPECT_TRUE(screen.stopped) << "a daemon's window is left alone after its SIGTERM";
    EXPECT_EQ(white_line(testing::read_png(shot)), 5);
  }
}

TEST(RunLoop, WindowOpensWithTheFirstFrameOnShow) {
  for (const PresentMode mode : both_modes) {
    RunSettings settings;
    settings.present_mode = mode;
    // Only the usage text: no display at all.
    StandInProgram usage;
    usage.graphics = false;
    // The display on and off again without a frame: a program that could not load its data.
    StandInProgram gives_up;
    gives_up.stop_after_frames = 0;
    for (StandInProgram* program : {&usage, &gives_up}) {
      machine::Machine machine;
      FakeScreen screen;
      const RunReport report = run_program(machine, program->entry(), settings, &screen);
      EXPECT_EQ(report.status, 0);
      EXPECT_EQ(screen.opens, 0) << "no window is mapped";
      EXPECT_EQ(screen.closes, 1) << "what was prepared is given up";
    }

    machine::Machine machine;
    StandInProgram program;
    program.stop_after_frames = 3;
    FakeScreen screen;
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    EXPECT_EQ(screen.opens, 1);
    EXPECT_EQ(report.frames, 3u);
  }
}

TEST(RunLoop, NoWindowSaysSoAndStillShutsTheMachineDownAndKeepsItsPicture) {
  testing::FakeTime time;
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  screen.can_open = false;
  const test::TempFolder folder;
  RunSettings settings = inline_settings();
  settings.screenshot = png_screenshot(folder.path() / "none.png");
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_TRUE(program.shut_down);
  EXPECT_EQ(program.frames_shown, 1) << "the first frame opens the window; then ESC is seen";
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "zav: cannot open a window: no display here");
  EXPECT_EQ(exit_status(report), 1);
  EXPECT_EQ(folder.count(), 1u) << "the machine's picture, window or none";
}

TEST(RunLoop, AWindowThatFailsAfterTheRunsLastLookIsToldAllTheSame) {
  // The present thread opens the window; its answer comes only once the last frame is on show
  // and the run is ending, as a slow display's would in a short run.
  testing::FakeTime time;
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  screen.can_open = false;
  std::promise<void> opening, last_frame;
  std::shared_future<void> opening_seen = opening.get_future().share();
  std::shared_future<void> last_frame_seen = last_frame.get_future().share();
  screen.before_open = [&] {
    opening.set_value();
    last_frame_seen.wait();
  };
  program.after_frame = [&](int frame) {
    if (frame != 3) return;
    opening_seen.wait();
    last_frame.set_value();
  };
  RunSettings settings;
  settings.frames = 3;
  settings.stop_requested = [] { return false; };
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "zav: cannot open a window: no display here");
  EXPECT_EQ(exit_status(report), 1);
  EXPECT_EQ(screen.opens, 1);
}

TEST(RunLoop, ClosingTheWindowEndsTheRunAsEscDoes) {
  testing::FakeTime time;
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  screen.on_pump = [](InputSink& input, int pump) {
    if (pump == 3) input.close_requested();
  };
  const RunReport report = run_program(machine, program.entry(), inline_settings(), &screen);
  EXPECT_EQ(exit_status(report), 0);
  EXPECT_TRUE(program.shut_down);
  EXPECT_EQ(screen.pumps, 3) << "nothing more is presented once the run ends";
  EXPECT_EQ(program.frames_shown, 4) << "pumped at the retraces before frames 2, 3 and 4";
  EXPECT_EQ(screen.closes, 1) << "the screen is given up once the run is over";
}

TEST(RunLoop, EscFromTheUserKeepsThePictureOnShowAtThatMoment) {
  for (const PresentMode mode : both_modes) {
    testing::FakeTime time;
    machine::Machine machine(time.machine(machine::Pacing::real));
    StandInProgram program;
    FakeScreen screen;
    screen.on_pump = [&](InputSink& input, int pump) {
      if (pump == 4) {
        input.key_down(esc_key);
        input.key_up(esc_key);  // a tap: the program still sees it at its next look
        input.key_down(esc_key);
      }
    };
    // The key reaches the machine at a retrace, before the program shows the frame it drew
    // last; it then sees ESC once that frame is on show, and stops.
    int frame_at_esc = -1;
    program.after_frame = [&](int frame) {
      if (frame_at_esc < 0 && (machine.read8(0, 0x052A) & 1) != 0) frame_at_esc = frame - 1;
      // On its own thread the screen pumps when it can: the machine waits for the fourth pump
      // rather than run out its frames first.
      if (mode == PresentMode::own_thread && frame == 2) screen.wait_for_pumps(4);
    };
    RunSettings settings;
    settings.present_mode = mode;
    const test::TempFolder folder;
    const std::filesystem::path shot = folder.path() / "esc.png";
    settings.screenshot = png_screenshot(shot);
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(program.shut_down);
    if (mode == PresentMode::inline_calls) {
      EXPECT_EQ(frame_at_esc, 4);  // pumped at the retraces before frames 2 to 5
    }
    EXPECT_GE(frame_at_esc, 1);
    // On its own thread the presenter hands the pumped key over after the pump has returned,
    // and the machine may have drawn many frames by then: the stand-in's line goes round
    // every 400 frames.
    EXPECT_EQ(white_line(testing::read_png(shot)), frame_at_esc % 400);
  }
}

TEST(RunLoop, RealPacingPresentsEveryRetraceAtTheDisplaysRate) {
  for (const PresentMode mode : both_modes) {
    testing::FakeTime time;
    machine::Machine machine(time.machine(machine::Pacing::real));
    StandInProgram program;
    FakeScreen screen;
    RunSettings settings;
    settings.present_mode = mode;
    settings.frames = 30;
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    EXPECT_EQ(report.frames, 30u);
    // A present at each retrace from the one after the first frame: frames 1 to 29.
    if (mode == PresentMode::inline_calls) {
      EXPECT_EQ(screen.presents, 29);
    } else {
      EXPECT_GE(screen.presents, 1);
      EXPECT_LE(screen.presents, 29);
    }
    EXPECT_EQ(report.presented, static_cast<uint64_t>(screen.presents.load()));
    EXPECT_LE(report.presented, report.frames);
    EXPECT_EQ(screen.last_line, 29) << "the newest picture posted reaches the screen";
    // 30 refreshes of the machine's clock, on the test's own time.
    EXPECT_NEAR(report.seconds, 30 * testing::display_period_s, 1.5 * testing::display_period_s);
  }
}

TEST(RunLoop, SlowScreenNeverHoldsTheMachineBackAndShowsTheNewestPicture) {
  testing::FakeTime time;
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  // The first present lasts until the machine has shown its last frame.
  screen.hold_first_present = true;
  program.after_frame = [&](int frame) {
    if (frame == 40) screen.release();
  };
  RunSettings settings;
  settings.frames = 40;
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_FALSE(screen.held_too_long) << "the machine waited for the screen";
  EXPECT_EQ(report.frames, 40u);
  EXPECT_LE(screen.presents, 3) << "pictures the screen had no time for are skipped";
  EXPECT_EQ(report.presented, static_cast<uint64_t>(screen.presents.load()));
  EXPECT_EQ(screen.last_line, 39) << "the newest picture posted is shown at the end";
}

TEST(RunLoop, UnchangedPictureIsNotHandedOverAgain) {
  // Shows one frame, waits twenty refreshes, changes one colour, waits five more, draws a line
  // into the page on show, waits five more.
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
    m.fill(0xA800, 0, 0xFF, 80);
    for (int i = 0; i < 5; ++i) wait_retrace();
    return 0;
  };
  for (const PresentMode mode : both_modes) {
    testing::FakeTime time;
    machine::Machine machine(time.machine(machine::Pacing::real));
    FakeScreen screen;
    RunSettings settings;
    settings.present_mode = mode;
    const RunReport report = run_program(machine, still, settings, &screen);
    if (mode == PresentMode::inline_calls) {
      EXPECT_EQ(screen.presents, 3) << "the first picture, the new colour, the new line";
    } else {
      EXPECT_LE(screen.presents, 3);  // pictures posted close together may replace each other
    }
    EXPECT_EQ(report.frames, 1u);
    EXPECT_EQ(report.presented, 1u) << "pictures of one frame";
  }
}

TEST(RunLoop, InlinePresentsOnTheMachinesThread) {
  testing::FakeTime time;
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  FakeScreen screen;
  const auto machine_thread = std::this_thread::get_id();
  bool elsewhere = false;
  screen.on_pump = [&](InputSink&, int) { elsewhere |= std::this_thread::get_id() != machine_thread; };
  RunSettings settings = inline_settings();
  settings.frames = 10;
  const RunReport report = run_program(machine, program.entry(), settings, &screen);
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(report.presented, 9u);
  EXPECT_EQ(screen.pumps, 9);
  EXPECT_EQ(screen.closes, 1);
}

TEST(RunLoop, WithoutRetraceWaitsPresentsAtTheDisplayRateNotPerFrame) {
  for (machine::Pacing pacing : {machine::Pacing::real, machine::Pacing::virtual_time}) {
    testing::FakeTime time;
    machine::Machine machine(time.machine(pacing));
    StandInProgram program;
    program.wait_for_retrace = false;
    program.after_frame = [&](int) { time.advance(1'000'000); };  // a thousand frames a second
    FakeScreen screen;
    RunSettings settings = inline_settings();
    settings.seconds = 0.3;
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    EXPECT_TRUE(program.shut_down);
    EXPECT_EQ(report.frames, 301u) << "drawing is not held back";
    // One present a refresh (17.72 ms) from the first frame on: 0.3 s holds 17 of them.
    EXPECT_EQ(screen.presents, 17);
    if (pacing == machine::Pacing::virtual_time) {
      // The machine's time went on with the frames, as the host measured them.
      EXPECT_EQ(machine.clock().now_ns(), 300'000'000u);
    }
  }
}

TEST(RunLoop, SecondsLimitIsTheHostsTime) {
  testing::FakeTime time;
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  RunSettings settings;
  settings.seconds = 0.25;
  const RunReport report = run_program(machine, program.entry(), settings, nullptr);
  EXPECT_TRUE(program.shut_down);
  EXPECT_GE(report.seconds, 0.25);
  EXPECT_LT(report.seconds, 0.25 + 2 * testing::display_period_s);
  // 56.42 frames a second.
  EXPECT_NEAR(static_cast<double>(report.frames), 0.25 / testing::display_period_s, 1.0);
}

TEST(RunLoop, AfterAPauseGoesOnAtItsPaceWithoutABurst) {
  // The process stopped for 1.2 s (SIGSTOP, a suspended laptop) 0.8 s into a run of 3 s.
  testing::FakeTime time;
  const int64_t start = time.now;
  bool paused = false;
  time.on_sleep = [&](int64_t until) {
    if (!paused && until - start >= 800'000'000) {
      paused = true;
      time.advance(1'200'000'000);
    }
  };
  machine::Machine machine(time.machine(machine::Pacing::real));
  StandInProgram program;
  RunSettings settings;
  settings.seconds = 3;
  const RunReport report = run_program(machine, program.entry(), settings, nullptr);
  EXPECT_TRUE(paused);
  // 1.8 s of running at 56.42 frames a second; catching up the 1.2 s stopped would add 68.
  EXPECT_NEAR(static_cast<double>(report.frames), 1.8 / testing::display_period_s, 4.0);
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
