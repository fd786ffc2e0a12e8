// Fixed scenes of the saver with our own pictures, compared pixel for pixel with the pictures
// kept beside this file. A scene that differs writes its new picture as <name>.new.png next to
// the old one; to accept a change on purpose, run the test with ZAV_UPDATE_GOLDEN=1 (see
// CONTRIBUTING.md), look at the pictures, and commit them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "app/pattern_set.h"
#include "golden_png.h"
#include "harness/saver_harness.h"

namespace zav {
namespace {

constexpr int width = machine::Machine::screen_width;
constexpr int height = machine::Machine::screen_height;

std::filesystem::path golden_dir() { return ZAV_GOLDEN_DIR; }
std::filesystem::path data_dir() { return ZAV_BUILD_DATA_DIR; }

bool updating() {
  const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

struct Scene {
  const char* name;
  int frame;  // 0 is the first frame on show
};

struct GoldenRun {
  std::vector<std::string> arguments;
  machine::CalendarTime start;
  std::vector<Scene> scenes;  // in the order of their frames
  uint64_t ns_per_frame = 0;  // what a frame takes in benchmark mode (SaverRun::frame_ns)
};

// Where two pictures differ: how many pixels, the box around them, and the first few.
std::string describe_difference(const harness::Picture& kept, const harness::Picture& now) {
  int count = 0, left = width, right = -1, top = -1, bottom = -1;
  std::ostringstream first;
  first << std::hex << std::setfill('0');
  for (int i = 0; i < width * height; ++i) {
    if (kept[i] == now[i]) continue;
    const int x = i % width, y = i / width;
    if (count < 5) {
      first << "\n  x " << std::dec << x << ", y " << y << std::hex << ": " << std::setw(6)
            << kept[i] << " kept, " << std::setw(6) << now[i] << " now";
    }
    if (count++ == 0) top = y;
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = y;
  }
  std::ostringstream out;
  out << count << " pixels differ within x " << left << ".." << right << ", y " << top << ".."
      << bottom << "; the first:" << first.str();
  return out.str();
}

void compare_with_golden(const Scene& scene, const harness::Picture& now) {
  SCOPED_TRACE(scene.name);
  const std::filesystem::path kept_file = golden_dir() / (std::string(scene.name) + ".png");
  const std::filesystem::path new_file = golden_dir() / (std::string(scene.name) + ".new.png");
  if (updating()) {
    ASSERT_TRUE(golden::write_palette_png(kept_file, now, width, height)) << kept_file;
    std::filesystem::remove(new_file);
    return;
  }
  const harness::Picture kept = golden::read_png(kept_file, width, height);
  if (kept == now) {
    std::filesystem::remove(new_file);
    return;
  }
  const bool written = golden::write_palette_png(new_file, now, width, height);
  const std::string where = (written ? "the new picture is in "
                                      : "the new picture could not be written to ") +
                            new_file.string();
  if (kept.empty()) {
    ADD_FAILURE() << "no golden picture " << kept_file << "; " << where
                  << "; ZAV_UPDATE_GOLDEN=1 accepts it";
  } else {
    ADD_FAILURE() << "frame " << scene.frame << " differs from " << kept_file << ": "
                  << describe_difference(kept, now) << "\n" << where
                  << "; if the change is meant, ZAV_UPDATE_GOLDEN=1 accepts it";
  }
}

void check_run(const GoldenRun& golden) {
  for (const std::string_view name : pattern_file_names) {
    ASSERT_TRUE(std::filesystem::exists(data_dir() / std::string(name)))
        << "no pattern file " << name << " in " << data_dir();
  }
  harness::SaverRun run;
  run.machine.drive_a = data_dir();
  run.machine.clock.start = golden.start;
  run.arguments = golden.arguments;
  run.frames = golden.scenes.back().frame + 1;
  run.frame_ns = golden.ns_per_frame;
  std::size_t next = 0;
  harness::Picture pixels;
  run.on_show = [&](machine::Machine& machine, int frame) {
    if (next < golden.scenes.size() && golden.scenes[next].frame == frame) {
      harness::screen(machine, pixels);
      compare_with_golden(golden.scenes[next++], pixels);
    }
    return true;
  };
  const harness::SaverResult result = harness::run_saver(run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(next, golden.scenes.size()) << "the run ended after " << result.shown << " frames";
}

// The screenshots of the documentation, and a wanderer of each kind at its own depth in the
// landscape, all in one evening's run: kind 2 at layer 5, 1 at 4, 6 at 9, 3 at 7 and 4 at 3 a few
// frames after it entered, and the slow kind 5 at layer 1 once it has left the clock's strip.
TEST(GoldenFrames, AnEveningFromTheTitleToTheNight) {
  check_run({{},
             {1994, 7, 9, 18, 40, 0},
             {{"title", 149},
              {"wanderer_layer5", 270},
              {"day", 519},
              {"wanderer_layer4", 541},
              {"wanderer_layer9", 625},
              {"wanderer", 759},
              {"wanderer_layer7", 815},
              {"dusk", 1179},
              {"wanderer_layer3", 1197},
              {"night", 1699},
              {"wanderer_layer1", 1860}}});
}

TEST(GoldenFrames, SpeedUpDrawsOnlyTheBlueAndRedPlanes) {
  check_run({{"/S"}, {1994, 7, 9, 18, 40, 0}, {{"speed_up", 699}}});
}

// Ten frames a second of machine time: the first count, 100, is taken at second 10.
TEST(GoldenFrames, BenchmarkShowsItsFrameCount) {
  check_run({{"/B"}, {1994, 7, 9, 18, 40, 0}, {{"benchmark", 119}}, 100'000'000ull});
}

// About ten seconds after the start the clock turns to 00:00.
TEST(GoldenFrames, TheClockAtMidnight) {
  check_run({{}, {1994, 7, 9, 23, 59, 50}, {{"midnight", 599}}});
}

}  // namespace
}  // namespace zav
