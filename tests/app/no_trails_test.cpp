// The frame clear wipes only the blue and red planes of the drawing page: whatever a picture
// puts into the green or intensity plane stays on that page until something draws over it. With
// the pattern files that go with the program, that must never show: a run with the saver's clear
// and a run that also clears green and intensity give the same picture in every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/pattern_set.h"
#include "app/program.h"
#include "app_fixture.h"
#include "machine/machine.h"

namespace zav {
namespace {

constexpr int frame_total = 3000;  // the title, a whole sun arc and the first wanderers
const machine::CalendarTime start_time{1994, 7, 9, 21, 14, 3};

std::filesystem::path data_dir() { return ZAV_BUILD_DATA_DIR; }

bool pattern_files_present() {
  return std::all_of(pattern_file_names.begin(), pattern_file_names.end(),
                     [](std::string_view name) {
                       return std::filesystem::exists(data_dir() / std::string(name));
                     });
}

using Picture = std::vector<uint32_t>;

// FNV-1a over the pixels, two at a time; a plain pointer loop keeps it quick in debug builds.
uint64_t picture_hash(const Picture& pixels) {
  uint64_t hash = 1469598103934665603ull;
  const uint32_t* p = pixels.data();
  const std::size_t n = pixels.size();
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    hash = (hash ^ (uint64_t{p[i]} << 32 | p[i + 1])) * 1099511628211ull;
  }
  return hash;
}

// Runs the saver in normal mode from the fixed start under the virtual clock. on_show sees
// every frame as it goes on show and returns false to end the run there (ESC is then held).
// Returns the exit status.
int run_saver(const std::filesystem::path& dir, FrameClear clear,
              const std::function<bool(int frame, const Picture&)>& on_show) {
  machine::MachineOptions options;
  options.drive_a = dir;
  options.clock.start = start_time;
  machine::Machine machine(options);

  // Frames go on show once the frame loop's set-up has switched the display on again (the
  // graphics start did it first), and before the shut-down switches it off.
  int display_ons = 0;
  int frame = 0;
  bool ending = false;
  Picture pixels(machine::Machine::screen_width * machine::Machine::screen_height);
  machine.hooks().graphics_display = [&display_ons](bool on) { display_ons += on ? 1 : 0; };
  machine.hooks().display_page = [&](int) {
    if (ending || display_ons < 2 || !machine.graphics_display_on()) return;
    machine.scan_out(pixels);
    if (!on_show(frame++, pixels) || frame == frame_total) {
      ending = true;
      machine.key_down(0x00);  // ESC
    }
  };
  const char* argv[] = {"A:\\ZAV.EXE"};
  FrameLoopOptions loop;
  loop.clear = clear;
  return run_program_with(machine, 1, argv, loop);
}

Picture picture_at(FrameClear clear, int wanted) {
  Picture kept;
  run_saver(data_dir(), clear, [&](int frame, const Picture& pixels) {
    if (frame < wanted) return true;
    kept = pixels;
    return false;
  });
  return kept;
}

// Where two pictures differ: the first pixel in reading order, its colours, and the box
// around all differing pixels.
std::string describe_difference(const Picture& saver, const Picture& cleared) {
  constexpr int width = machine::Machine::screen_width;
  int count = 0, left = width, right = -1, top = -1, bottom = -1;
  std::ostringstream first;
  for (int i = 0; i < static_cast<int>(saver.size()); ++i) {
    if (saver[i] == cleared[i]) continue;
    const int x = i % width, y = i / width;
    if (count++ == 0) {
      first << "first at x " << x << ", y " << y << ": " << std::hex << std::setfill('0')
            << std::setw(6) << saver[i] << " with the saver's clear, " << std::setw(6)
            << cleared[i] << " with all planes cleared" << std::dec;
      top = y;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = y;
  }
  std::ostringstream out;
  out << count << " pixels differ, " << first.str() << "; within x " << left << ".." << right
      << ", y " << top << ".." << bottom;
  return out.str();
}

// The comparison finds trails where there are some: the test set's solid squares in colours 12
// to 15 leave green and intensity behind them as the landscape scrolls.
TEST(NoTrails, AClearOfAllFourPlanesRemovesTheTrailsOfGreenAndIntensity) {
  testing::TempDir dir;
  testing::write_pattern_set(dir.path());
  constexpr int frames = 3;
  std::vector<uint64_t> saver, cleared;
  for (FrameClear clear : {FrameClear::blue_and_red, FrameClear::all_planes}) {
    auto& hashes = clear == FrameClear::blue_and_red ? saver : cleared;
    ASSERT_EQ(run_saver(dir.path(), clear,
                        [&](int frame, const Picture& pixels) {
                          hashes.push_back(picture_hash(pixels));
                          return frame + 1 < frames;
                        }),
              0);
  }
  ASSERT_EQ(saver.size(), static_cast<std::size_t>(frames));
  ASSERT_EQ(cleared.size(), static_cast<std::size_t>(frames));
  // Each page starts blank, so the first frame on each page is the same either way.
  EXPECT_EQ(saver[0], cleared[0]);
  EXPECT_EQ(saver[1], cleared[1]);
  EXPECT_NE(saver[2], cleared[2]);
}

TEST(NoTrails, TheSaversClearShowsWhatAClearOfAllFourPlanesShows) {
  if (!pattern_files_present()) {
    GTEST_SKIP() << "no pattern files in " << data_dir();
  }

  std::vector<uint64_t> hashes;
  hashes.reserve(frame_total);
  ASSERT_EQ(run_saver(data_dir(), FrameClear::blue_and_red,
                      [&](int, const Picture& pixels) {
                        hashes.push_back(picture_hash(pixels));
                        return true;
                      }),
            0);
  ASSERT_EQ(static_cast<int>(hashes.size()), frame_total);

  int differs_at = -1;
  int compared = 0;
  ASSERT_EQ(run_saver(data_dir(), FrameClear::all_planes,
                      [&](int frame, const Picture& pixels) {
                        ++compared;
                        if (picture_hash(pixels) == hashes[frame]) return true;
                        differs_at = frame;
                        return false;
                      }),
            0);
  if (differs_at < 0) {
    EXPECT_EQ(compared, frame_total);
    return;
  }
  const Picture saver = picture_at(FrameClear::blue_and_red, differs_at);
  const Picture cleared = picture_at(FrameClear::all_planes, differs_at);
  ADD_FAILURE() << "frame " << differs_at << " (0 is the first on show): "
                << describe_difference(saver, cleared);
}

}  // namespace
}  // namespace zav
