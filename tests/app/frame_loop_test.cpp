#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/life_cycle.h"
#include "app/pattern_set.h"
#include "app/run_options.h"
#include "app_fixture.h"
#include "base/runtime.h"
#include "machine/machine.h"
#include "scene/landscape.h"
#include "scene/wanderer.h"

namespace zav {
namespace {

using Names = std::vector<std::string>;

struct Draw {
  int x, y, index;
  bool opaque;
};

// A machine with the test set loaded, prepared as the program prepares it, and the frame loop
// set up. The scene's pictures are recorded, each with the place in the machine's trace at
// which it was drawn, so that draws and port writes can be read as one sequence.
struct LoopFixture {
  test::TempFolder dir;
  machine::Machine machine;
  Pc98 pc98{machine};
  Patterns patterns{pc98};
  Scene scene{patterns};
  FrameState state;
  std::vector<Draw> draws;
  std::vector<std::pair<std::size_t, std::string>> marks;  // (trace position, name)

  static machine::MachineOptions with_set(const test::TempFolder& d) {
    testing::write_pattern_set(d.path());
    return testing::options_with_drive(d.path());
  }

  explicit LoopFixture(bool benchmark, bool record = true) : machine(with_set(dir)) {
    prepare_machine(pc98);
    scene.random.seed = calendar_time(machine);
    load_pattern_set(patterns, program_directory("A:\\ZAV.EXE"));
    EXPECT_TRUE(pattern_set_complete(patterns.table));
    if (record) {
      scene.canvas.draw = [this](uint16_t x, uint16_t y, uint16_t index) {
        draws.push_back({x, y, index, false});
        mark(draw_name(index));
      };
      scene.canvas.draw_opaque = [this](int16_t x, int16_t y, uint16_t index) {
        draws.push_back({x, y, index, true});
        mark("erase");
      };
    }
    machine.hooks().retrace = [this] { mark("retrace"); };
    frame_loop_setup(scene, state, benchmark);
  }

  static std::string draw_name(int index) {
    if (index <= 9) return "digits";
    if (index == 11) return "sun";
    if (index == 12) return "moon";
    if (index <= 32) return "landscape";
    if (index == 33) return "title";
    return "wanderer";
  }

  void mark(const std::string& name) { marks.emplace_back(machine.trace().size(), name); }

  // One frame, read as the steps that made it.
  Names traced_frame() {
    machine.clear_trace();
    marks.clear();
    machine.set_trace(true);
    draw_frame(scene, state);
    machine.set_trace(false);

    Names names;
    auto add = [&names](const std::string& name) {
      if (names.empty() || names.back() != name) names.push_back(name);
    };
    const auto& trace = machine.trace();
    std::size_t m = 0;
    uint8_t charger = 0;
    for (std::size_t i = 0; i <= trace.size(); ++i) {
      while (m < marks.size() && marks[m].first == i) add(marks[m++].second);
      if (i == trace.size()) break;
      const machine::TraceEvent& e = trace[i];
      if (e.kind == machine::TraceEvent::Kind::interrupt) {
        if (e.number == 0x21 && ((e.value >> 8) == 0x2A || (e.value >> 8) == 0x2C)) add("time");
        continue;
      }
      switch (e.number) {
        case 0x7C:
          if (e.value == 0xC8) add("fill");
          if (e.value == 0x00 && charger == 0xC8) add("end_fill");
          charger = static_cast<uint8_t>(e.value);
          break;
        case 0xA8: case 0xAA: case 0xAC: case 0xAE: add("palette"); break;
        case 0xA4: add("A4=" + std::to_string(e.value)); break;
        case 0xA6: add("A6=" + std::to_string(e.value)); break;
        default: break;
      }
    }
    return names;
  }

  std::vector<uint8_t> plane(int page, uint16_t segment) {
    const int kept = machine.access_page();
    machine.out(0xA6, static_cast<uint8_t>(page));
    std::vector<uint8_t> bytes(32000);
    machine.read_block(segment, 0, bytes);
    machine.out(0xA6, static_cast<uint8_t>(kept));
    return bytes;
  }
};

TEST(ClearFrame, ClearsBlueAndRedToTheSkyAndGroundAndGreenAndIntensityOnlyWhenAskedTo) {
  for (FrameClear clear : {FrameClear::blue_and_red, FrameClear::all_planes}) {
    SCOPED_TRACE(clear == FrameClear::all_planes ? "all planes" : "blue and red");
    machine::Machine machine;
    Pc98 pc98(machine);
    machine.out(0x6A, 1);  // 16-colour mode, where the intensity plane is mapped
    machine.out(0xA6, 1);
    for (uint16_t segment : {0xA800, 0xB000, 0xB800, 0xE000}) {
      machine.fill(segment, 0, 0x5A, 32000);
    }
    clear_frame(pc98, clear);
    std::vector<uint8_t> bytes(32000);
    auto read = [&](uint16_t segment) {
      machine.read_block(segment, 0, bytes);
      return bytes;
    };
    const auto blue = read(0xA800);
    EXPECT_EQ(std::count(blue.begin(), blue.end(), 0x00), 32000);
    const auto red = read(0xB000);
    EXPECT_EQ(std::count(red.begin(), red.begin() + 17920, 0x00), 17920);
    EXPECT_EQ(std::count(red.begin() + 17920, red.end(), 0xFF), 14080);
    const uint8_t left = clear == FrameClear::all_planes ? 0x00 : 0x5A;
    for (uint16_t segment : {0xB800, 0xE000}) {
      const auto kept = read(segment);
      EXPECT_EQ(std::count(kept.begin(), kept.end(), left), 32000) << std::hex << segment;
    }
    machine.out(0xA6, 0);  // page 0 was not touched
    for (uint16_t segment : {0xA800, 0xB000, 0xB800, 0xE000}) {
      const auto other = read(segment);
      EXPECT_EQ(std::count(other.begin(), other.end(), 0x00), 32000) << std::hex << segment;
    }
  }
}

TEST(FrameLoopSetup, StartsWithBothPagesBlankPageZeroOnShowAndPageOneDrawn) {
  LoopFixture f(false);
  EXPECT_EQ(f.state.draw_page, 1);
  EXPECT_EQ(f.state.display_page, 0);
  EXPECT_EQ(f.machine.display_page(), 0);
  EXPECT_EQ(f.machine.access_page(), 1);
  EXPECT_TRUE(f.machine.graphics_display_on());
  EXPECT_EQ(f.pc98.palette_tone, 64);
  for (int page : {0, 1}) {
    for (uint16_t segment : {0xA800, 0xB000, 0xB800, 0xE000}) {
      const auto bytes = f.plane(page, segment);
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 32000) << page << " " << segment;
    }
  }
}

TEST(DrawFrame, NormalAndBenchmarkFramesRunTheirStepsInOrder) {
  LoopFixture normal(false);
  EXPECT_EQ(normal.traced_frame(),
            (Names{"title", "landscape", "fill", "end_fill", "time", "digits", "retrace",
                   "palette", "A4=1", "A6=0"}));
  EXPECT_EQ(normal.traced_frame(),
            (Names{"title", "landscape", "fill", "end_fill", "time", "digits", "retrace",
                   "palette", "A4=0", "A6=1"}));

  // Past the first cycle, with a wanderer of kind 5 (drawn before layer 1) on its way: the
  // moon, the wanderer between layers 0 and 1, and its erase once the pages are switched.
  LoopFixture later(false);
  later.state.first_cycle = false;
  later.scene.wanderer = Wanderer{5, 0, {300, 300}, {150, 150}, 0, 0};
  EXPECT_EQ(later.traced_frame(),
            (Names{"moon", "landscape", "wanderer", "landscape", "fill", "end_fill", "time",
                   "digits", "retrace", "palette", "A4=1", "A6=0", "erase"}));

  LoopFixture bench(true);
  EXPECT_EQ(bench.traced_frame(),
            (Names{"landscape", "fill", "end_fill", "time", "digits", "A4=1", "A6=0"}));
  EXPECT_EQ(bench.traced_frame(),
            (Names{"landscape", "fill", "end_fill", "time", "digits", "A4=0", "A6=1"}));
}

// The clear comes first: by the first picture of the frame the drawing page holds the cleared
// sky and ground, whatever the page held before.
TEST(DrawFrame, TheClearComesBeforeTheFirstPicture) {
  for (bool benchmark : {false, true}) {
    SCOPED_TRACE(benchmark ? "benchmark" : "normal");
    LoopFixture f(benchmark, false);
    f.machine.fill(0xA800, 0, 0x5A, 32000);
    f.machine.fill(0xB000, 0, 0x5A, 32000);
    std::vector<uint8_t> blue, red;
    f.scene.canvas.draw = [&](uint16_t, uint16_t, uint16_t) {
      if (!blue.empty()) return;
      blue = f.plane(1, 0xA800);
      red = f.plane(1, 0xB000);
    };
    draw_frame(f.scene, f.state);
    ASSERT_FALSE(blue.empty());
    EXPECT_EQ(std::count(blue.begin(), blue.end(), 0x00), 32000);
    EXPECT_EQ(std::count(red.begin(), red.begin() + 17920, 0x00), 17920);
    EXPECT_EQ(std::count(red.begin() + 17920, red.end(), 0xFF), 14080);
  }
}

// The palette set in a frame is the sky that the last frame's advance left: black at tone 68 in
// the first frame (the set-up's values), then one step of phase 0 on.
TEST(DrawFrame, ThePaletteShowsTheSkyTheLastFrameLeft) {
  LoopFixture f(false);
  draw_frame(f.scene, f.state);
  EXPECT_EQ(f.pc98.current_palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(f.pc98.palette_tone, 68);
  EXPECT_EQ(f.state.arc_position, 766);
  draw_frame(f.scene, f.state);
  EXPECT_EQ(f.pc98.current_palette[0], (Rgb{1, 0, 1}));
  EXPECT_EQ(f.pc98.palette_tone, 69);
}

TEST(DrawFrame, StripFillsCoverTheClockAndInNormalModeTheTopOfThePage) {
  for (bool benchmark : {false, true}) {
    SCOPED_TRACE(benchmark ? "benchmark" : "normal");
    LoopFixture f(benchmark);
    f.machine.fill(0xB800, 0, 0xFF, 32000);  // green on all of page 1
    draw_frame(f.scene, f.state);
    const auto green = f.plane(1, 0xB800);
    for (int line = 0; line < 400; ++line) {
      for (int column = 0; column < 80; ++column) {
        const bool strip = column < 8 || (!benchmark && line < 32);
        ASSERT_EQ(green[line * 80 + column], strip ? 0x00 : 0xFF) << line << "," << column;
      }
    }
  }
}

TEST(DrawFrame, EscIsSampledAtTheExitTestAndInTheMiddleOfTheFrame) {
  LoopFixture f(false);
  EXPECT_FALSE(frame_exit_test(f.scene, f.state));

  // Held while the clock is drawn (before the sample of step 9), released before the next test.
  f.scene.canvas.draw = [&f](uint16_t, uint16_t, uint16_t index) {
    if (index <= 9) f.machine.key_down(0);
  };
  f.machine.hooks().display_page = [&f](int) { f.machine.key_up(0); };
  draw_frame(f.scene, f.state);
  EXPECT_TRUE(f.state.exit_requested);
  EXPECT_TRUE(frame_exit_test(f.scene, f.state));

  // Pressed only after the sample: the exit test sees it all the same.
  LoopFixture g(false);
  g.machine.hooks().display_page = [&g](int) { g.machine.key_down(0); };
  draw_frame(g.scene, g.state);
  EXPECT_FALSE(g.state.exit_requested);
  EXPECT_TRUE(frame_exit_test(g.scene, g.state));

  // Pressed at the retrace wait, which follows the sample: seen only by the next exit test.
  LoopFixture r(false);
  r.machine.hooks().retrace = [&r] { r.machine.key_down(0); };
  draw_frame(r.scene, r.state);
  EXPECT_FALSE(r.state.exit_requested);
  EXPECT_TRUE(frame_exit_test(r.scene, r.state));

  // Other keys do not count.
  LoopFixture h(false);
  for (uint8_t key : {0x34, 0x1C, 0x10, 0x70, 0x42, 0x3A, 0x60}) h.machine.key_down(key);
  draw_frame(h.scene, h.state);
  EXPECT_FALSE(h.state.exit_requested);
  EXPECT_FALSE(frame_exit_test(h.scene, h.state));
}

TEST(DrawFrame, TitleForTheFirst255FramesThenTheSunAtTheLeftOfItsArcAndNoWandererBefore) {
  LoopFixture f(false);
  for (int frame = 0; frame < 256; ++frame) {
    f.draws.clear();
    draw_frame(f.scene, f.state);
    ASSERT_FALSE(f.draws.empty());
    const Draw& first = f.draws.front();
    if (frame < 255) {
      ASSERT_EQ(first.index, 33) << frame;
      ASSERT_EQ(first.x, 288);
      ASSERT_EQ(first.y, 110);
    } else {
      EXPECT_EQ(first.index, 11);
      EXPECT_EQ(first.x, 85);
      EXPECT_EQ(first.y, 204);
    }
    for (const Draw& d : f.draws) ASSERT_LT(d.index, 34) << "frame " << frame;
  }
  EXPECT_FALSE(f.state.first_cycle);
}

TEST(DrawFrame, AWandererEntersAtItsDepthAndIsErasedOnTheNextDrawingPage) {
  LoopFixture f(false);
  for (int frame = 0; frame < 255; ++frame) draw_frame(f.scene, f.state);
  int columns_before[layer_count + 1] = {0};
  for (int i = 0; i < layer_count; ++i) {
    columns_before[i + 1] = columns_before[i] + LayerTable[i].columns;
  }
  for (int frame = 0; frame < 20000; ++frame) {
    f.draws.clear();
    draw_frame(f.scene, f.state);
    const Wanderer& w = f.scene.wanderer;
    if (w.kind <= 0) continue;
    // The frame in which it entered: drawn at its entry point in front of the layers behind it.
    const WandererEntry& entry = WandererEntryTable[w.entry];
    const int layer = WandererKindTable[w.kind].layer;
    std::size_t at = 0;
    while (at < f.draws.size() && (f.draws[at].index < 34 || f.draws[at].opaque)) ++at;
    ASSERT_LT(at, f.draws.size());
    EXPECT_EQ(f.draws[at].index, 33 + w.kind);
    EXPECT_EQ(f.draws[at].x, entry.x);
    EXPECT_EQ(f.draws[at].y, entry.y);
    EXPECT_EQ(at, 1u + columns_before[layer]);  // after the sun or moon and layers 0..layer-1
    // At the end of the frame its image is erased where the next drawing page shows it.
    ASSERT_GE(f.draws.size(), 4u);
    const Draw& erase = f.draws[f.draws.size() - 4];
    EXPECT_TRUE(erase.opaque);
    EXPECT_EQ(erase.index, 40);
    EXPECT_EQ(erase.x, entry.x & ~7);
    EXPECT_EQ(erase.y, entry.y & ~7);
    return;
  }
  FAIL() << "no wanderer entered";
}

TEST(DrawFrame, BenchmarkDrawsOnlyTheLandscapeAndTheCountAndKeepsTheSky) {
  LoopFixture f(true);
  // A twin landscape from the same start: the benchmark frames draw no other numbers.
  LoopFixture twin(true);
  twin.scene.random = f.scene.random;
  twin.scene.column_value = f.scene.column_value;
  twin.scene.layer_scroll = f.scene.layer_scroll;
  for (int frame = 0; frame < 600; ++frame) {
    f.draws.clear();
    draw_frame(f.scene, f.state);
    landscape_draw(twin.scene, 0);
    ASSERT_EQ(f.scene.random.seed, twin.scene.random.seed) << frame;
    for (const Draw& d : f.draws) {
      ASSERT_TRUE(d.index <= 9 || (d.index >= 13 && d.index <= 32)) << d.index;
      if (d.index <= 9) {
        ASSERT_EQ(d.y, 0);  // the count stays in the top left corner
      }
    }
  }
  EXPECT_TRUE(f.state.first_cycle);
  EXPECT_EQ(f.scene.wanderer.kind, 0);
  EXPECT_EQ(f.pc98.current_palette[0], (Rgb{0, 0, 255}));
  EXPECT_EQ(f.pc98.palette_tone, 100);
  EXPECT_EQ(f.state.frame_count, 600);  // the seconds never moved: no count was taken
}

TEST(DrawFrame, TheBenchmarkFrameCountStopsAtItsTopInsteadOfWrapping) {
  LoopFixture f(true);
  f.state.frame_count = UINT16_MAX - 1;
  draw_frame(f.scene, f.state);
  draw_frame(f.scene, f.state);
  EXPECT_EQ(f.state.frame_count, UINT16_MAX);
  // Taken at the next ten-second boundary, it shows as 9999.
  f.state.count_armed = true;
  f.draws.clear();
  draw_frame(f.scene, f.state);
  EXPECT_EQ(f.state.shown_count, UINT16_MAX);
  std::vector<int> digits;
  for (const Draw& d : f.draws) {
    if (d.index <= 9) digits.push_back(d.index);
  }
  EXPECT_EQ(digits, (std::vector<int>{9, 9, 9, 9}));
}

}  // namespace
}  // namespace zav
