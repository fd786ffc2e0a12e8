// Whole runs of the program on the machine, ended by ESC pressed from the display hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "harness/saver_harness.h"
#include "machine/machine.h"

namespace zav {
namespace {

struct Shown {
  int page;         // port A4h
  int access_page;  // port A6h at that moment: still the page just drawn
};

struct ProgramRun {
  int status = 0;
  std::string output;
  std::vector<Shown> shown;  // the frames that went on show
  std::vector<machine::TraceEvent> trace;
  std::size_t keys_left = 0;  // in the keyboard buffer after the run
};

struct RunSetup {
  std::vector<const char*> argv{host::program_path};
  int frames = 0;  // ESC is pressed when this many frames are on show (0: held from the start)
  machine::CalendarTime start{};
  std::function<void(machine::Machine&, int frame)> on_show;
  std::vector<std::string> data_folders;  // where on drive A: the pattern files are
  uint64_t frame_ns = 0;  // what a frame takes in benchmark mode (SaverRun::frame_ns)
};

ProgramRun run_program(const RunSetup& setup) {
  test::TempFolder dir;
  std::filesystem::path data = dir.path();
  for (const std::string& folder : setup.data_folders) data /= folder;
  std::filesystem::create_directories(data);
  testing::write_pattern_set(data);

  harness::SaverRun run;
  run.machine = testing::options_with_drive(dir.path());
  run.machine.clock.start = setup.start;
  run.program_path = setup.argv.front();
  run.arguments.assign(setup.argv.begin() + 1, setup.argv.end());
  run.frames = setup.frames;
  run.trace = true;
  run.frame_ns = setup.frame_ns;
  ProgramRun result;
  run.on_show = [&](machine::Machine& machine, int frame) {
    result.shown.push_back({machine.display_page(), machine.access_page()});
    if (setup.on_show) setup.on_show(machine, frame);
    return true;
  };
  harness::SaverResult saver = harness::run_saver(run);
  result.status = saver.status;
  result.output = std::move(saver.output);
  result.trace = std::move(saver.trace);
  result.keys_left = saver.keys_left;
  return result;
}

std::vector<uint32_t> screen(machine::Machine& machine) { return harness::screen(machine); }

uint64_t screen_hash(machine::Machine& machine) { return harness::picture_hash(screen(machine)); }

TEST(ProgramRun, EscAlreadyHeldDrawsNoFrame) {
  const ProgramRun run = run_program({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(run.shown.empty());
  const auto a4_writes = std::count_if(run.trace.begin(), run.trace.end(), [](const auto& e) {
    return e.kind == machine::TraceEvent::Kind::port_write && e.number == 0xA4;
  });
  EXPECT_EQ(a4_writes, 1);  // the graphics start's, with page 0 blank on show
}

TEST(ProgramRun, PagesAlternateAndThePageOnShowIsTheOneDrawnLast) {
  for (int frames : {1, 2, 5}) {
    SCOPED_TRACE(frames);
    RunSetup setup;
    setup.frames = frames;
    const ProgramRun run = run_program(setup);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(static_cast<int>(run.shown.size()), frames);
    for (int k = 0; k < frames; ++k) {
      EXPECT_EQ(run.shown[k].page, k % 2 == 0 ? 1 : 0) << k;
      EXPECT_EQ(run.shown[k].access_page, run.shown[k].page) << k;
    }
    // Right after the last page switch the drawing page is the other one.
    std::size_t last_a4 = 0;
    for (std::size_t i = 0; i < run.trace.size(); ++i) {
      const auto& e = run.trace[i];
      if (e.kind == machine::TraceEvent::Kind::port_write && e.number == 0xA4) last_a4 = i;
    }
    ASSERT_LT(last_a4 + 1, run.trace.size());
    EXPECT_EQ(run.trace[last_a4 + 1].number, 0xA6);
    EXPECT_EQ(run.trace[last_a4 + 1].value, 1 - run.trace[last_a4].value);
  }
}

TEST(ProgramRun, OnlyEscEndsTheRunAndNoKeyOfTheRunReachesTheCommandLine) {
  RunSetup setup;
  setup.frames = 5;
  setup.on_show = [](machine::Machine& machine, int frame) {
    if (frame == 0) {
      for (uint8_t key : {0x34, 0x1C, 0x29, 0x10, 0x70, 0x3A, 0x42}) machine.key_down(key);
      machine.type_key(0x1C0D);
      machine.type_key(0x1E61);
      machine.set_joystick(0, 0x3F);
    }
  };
  const ProgramRun run = run_program(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.shown.size(), 5u);
  EXPECT_EQ(run.keys_left, 0u);
}

TEST(ProgramRun, BenchmarkShowsTheFramesCountedInTheLastTenSeconds) {
  RunSetup setup;
  setup.argv = {host::program_path, "/B"};
  setup.frames = 152;
  setup.frame_ns = 100'000'000ull;  // ten frames a second
  std::vector<std::vector<int>> digits;
  setup.on_show = [&digits](machine::Machine& machine, int frame) {
    const std::vector<uint32_t> pixels = screen(machine);
    std::vector<int> shown;
    for (int k = 0; k < 4; ++k) {
      shown.push_back(testing::digit_of_pixel(pixels[8 * 640 + 16 * k + 8]));
    }
    digits.push_back(shown);
    if (frame == 0) {
      // The benchmark sky is plain blue: the top right corner shows it.
      EXPECT_EQ(pixels[5 * 640 + 600], 0x0000FFu);
    }
  };
  const ProgramRun run = run_program(setup);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(digits.size(), 152u);
  // Started on second 0: the first count is taken on reaching second 10, at frame 100.
  EXPECT_EQ(digits[0], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(digits[99], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(digits[100], (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(digits[151], (std::vector<int>{0, 1, 0, 0}));
}

TEST(ProgramRun, SpeedUpDrawsEveryPatternWithoutItsGreenAndIntensityPlanes) {
  // Benchmark mode keeps the palette at full tone; pattern colours 12 to 15 lose bits 2 and 3.
  std::set<uint32_t> normal_colours, speed_colours;
  for (bool speed_up : {false, true}) {
    RunSetup setup;
    setup.argv = {host::program_path, "/B"};
    if (speed_up) setup.argv.push_back("/S");
    setup.frames = 1;
    auto& colours = speed_up ? speed_colours : normal_colours;
    setup.on_show = [&colours](machine::Machine& machine, int) {
      for (uint32_t pixel : screen(machine)) colours.insert(pixel);
    };
    EXPECT_EQ(run_program(setup).status, 0);
  }
  // Colours 0 to 3 with the benchmark's blue sky in entry 0.
  const std::set<uint32_t> blue_and_red{0x0000FF, 0xFF0000, 0xFF00FF};
  for (uint32_t c : speed_colours) EXPECT_TRUE(blue_and_red.count(c)) << std::hex << c;
  EXPECT_TRUE(std::any_of(normal_colours.begin(), normal_colours.end(),
                          [&](uint32_t c) { return !blue_and_red.count(c); }));
}

TEST(ProgramRun, TheSameStartTimeGivesTheSamePagesFrameForFrame) {
  auto hashes_of = [](machine::CalendarTime start, int frames) {
    std::vector<uint64_t> hashes;
    RunSetup setup;
    setup.frames = frames;
    setup.start = start;
    setup.on_show = [&hashes](machine::Machine& machine, int) {
      hashes.push_back(screen_hash(machine));
    };
    EXPECT_EQ(run_program(setup).status, 0);
    return hashes;
  };
  const machine::CalendarTime start{1994, 7, 9, 21, 14, 3};
  const std::vector<uint64_t> first = hashes_of(start, 300);
  const std::vector<uint64_t> second = hashes_of(start, 300);
  ASSERT_EQ(first.size(), 300u);
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[254], first[255]);
  // Another start time seeds another landscape.
  machine::CalendarTime later = start;
  later.second = 4;
  EXPECT_NE(hashes_of(later, 1).front(), first.front());
}

TEST(ProgramRun, APathWithoutBackslashLoadsFromTheCurrentDirectory) {
  RunSetup setup;
  setup.argv = {"ZAV.EXE"};
  const ProgramRun run = run_program(setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
}

// 70 characters of directory leave room for a file name in the 80-byte path; 71 do not, nor does
// a directory too long for the 80-byte directory buffer itself: the files are then not looked
// for anywhere else (the current directory, or a cut-off path), and the start fails.
TEST(ProgramRun, ADirectoryWithNoRoomForAFileNameFailsToLoad) {
  struct Case {
    std::size_t directory_length;
    int status;
  };
  const Case cases[] = {{70, 0}, {71, 1}, {79, 1}, {80, 1}, {200, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory_length);
    // "A:\" and folder names of up to eight letters, each with its backslash.
    std::vector<std::string> folders;
    std::string path = "A:\\";
    for (std::size_t left = c.directory_length - 3; left > 0;) {
      const std::size_t name = left <= 9 ? left - 1 : (left == 10 ? 7 : 8);
      folders.emplace_back(name, static_cast<char>('A' + folders.size() % 26));
      path += folders.back() + "\\";
      left -= name + 1;
    }
    ASSERT_EQ(path.size(), c.directory_length);
    path += "ZAV.EXE";
    RunSetup setup;
    setup.argv = {path.c_str()};
    // Where the start must fail, the files lie in the root, so that no fallback finds them.
    if (c.status == 0) setup.data_folders = folders;
    const ProgramRun run = run_program(setup);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.status == 0 ? "" : "\nerror : can't load data\n\n");
  }
}

}  // namespace
}  // namespace zav
