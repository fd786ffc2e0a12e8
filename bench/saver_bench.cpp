// The whole saver, frames per second, on the virtual clock with our own pictures: benchmark mode
// (/B, drawn as fast as the machine allows), /B with /S, and normal mode with its retrace waits
// taking no time. Each iteration is one run of the given number of frames from the same start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "base/hardware.h"
#include "direct/landscape_64.h"
#include "harness/saver_harness.h"
#include "landscape_machine.h"
#include "machine/machine.h"
#include "patterns/block_fills.h"
#include "patterns/pattern_drawing.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"

namespace {

// The landscape machine with what the benchmark-mode frame and its yardstick need.
struct LandscapeMachine : zav::bench::LandscapeMachine {
  // The patterns as the direct drawer takes them: the unshifted rows of the drawing copies,
  // mask and colour planes as the machine's draws use them.
  std::array<zav::bench::PatternPlanes, 20> planes() {
    std::array<zav::bench::PatternPlanes, 20> out;
    for (uint16_t value = 0; value < 20; ++value) {
      const zav::ShiftedPattern& copy = zav::shifted_copy(patterns, value);
      zav::bench::PatternPlanes& p = out[value];
      p.w = copy.size >> 8;
      p.h = copy.size & 0xFF;
      for (unsigned k = 0; k < 5; ++k) {
        const uint8_t* row = copy.plane(0, k);
        for (int l = 0; l < p.h; ++l, row += copy.row_bytes()) {
          p.planes.insert(p.planes.end(), row, row + p.w);
        }
      }
    }
    return out;
  }

  // One benchmark-mode frame's drawing through the machine, as the saver's frame loop makes it
  // (its frame count aside): the clear, the columns, the strip, then the pages swap.
  void frame(zav::LayerScroll& scroll, int page) {
    machine->out(zav::hw::drawing_page, static_cast<uint8_t>(page));
    zav::clear_frame(pc98);
    zav::bench::DirectLandscape::each_column(scroll, [&](int x, int y, int16_t value) {
      zav::draw_pattern(patterns, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                        static_cast<uint16_t>(value));
    });
    zav::set_fill_color(pc98, zav::hw::charger_rmw_mode(zav::hw::blue_bit | zav::hw::red_bit |
                                                        zav::hw::green_bit),
                        0);
    zav::fill_box(pc98, 0, 0, 7, 399);
    zav::end_fill(pc98);
  }
};

// The yardstick must draw the picture the machine draws: a few frames by both, every plane of
// both pages compared (the 32 KB the plane windows reach). Returns false, having said where,
// if they differ.
bool direct_drawer_matches_machine() {
  LandscapeMachine m;
  zav::bench::DirectLandscape direct(m.planes());
  zav::LayerScroll scroll{};
  for (int f = 0; f < 24; ++f) {
    const int page = direct.drawing_page();
    m.frame(scroll, page);
    direct.frame();
    zav::machine::GraphicsVram& vram = m.machine->vram();
    for (int k = 0; k < 4; ++k) {
      const uint8_t* a = vram.plane(page, k);
      const uint8_t* b = direct.plane(page, k);
      for (std::size_t i = 0; i < 0x8000; ++i) {
        if (a[i] != b[i]) {
          std::fprintf(stderr,
                       "direct drawer differs from the machine: frame %d, page %d, plane %d, "
                       "byte %zu: %02X against %02X\n",
                       f, page, k, i, b[i], a[i]);
          return false;
        }
      }
    }
  }
  return true;
}

void saver_frames(benchmark::State& state, std::vector<std::string> arguments) {
  zav::harness::SaverRun run;
  run.machine.drive_a = ZAV_BUILD_DATA_DIR;
  run.machine.clock.start = {1994, 7, 9, 18, 40, 0};
  run.arguments = std::move(arguments);
  run.frames = static_cast<int>(state.range(0));
  int64_t frames = 0;
  for (auto _ : state) {
    const zav::harness::SaverResult result = zav::harness::run_saver(run);
    if (result.status != 0 || result.shown != run.frames) {
      state.SkipWithError("the saver did not run (no pattern files in the build folder?)");
      break;
    }
    frames += result.shown;
  }
  state.SetItemsProcessed(frames);  // items_per_second: frames per second
}

BENCHMARK_CAPTURE(saver_frames, benchmark_mode, std::vector<std::string>{"/B"})
    ->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saver_frames, benchmark_speed_up, std::vector<std::string>{"/B", "/S"})
    ->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saver_frames, normal_mode, std::vector<std::string>{})
    ->Arg(1000)->Unit(benchmark::kMillisecond);

// The yardstick for benchmark mode: the landscape drawn with no machine model (see
// direct/landscape_64.h), the same number of frames an iteration. Run both interleaved to
// compare them (--benchmark_enable_random_interleaving=true --benchmark_repetitions=5).
void direct_landscape(benchmark::State& state) {
  zav::bench::DirectLandscape direct(LandscapeMachine{}.planes());
  int64_t frames = 0;
  for (auto _ : state) {
    for (int64_t f = 0; f < state.range(0); ++f) benchmark::DoNotOptimize(direct.frame());
    benchmark::DoNotOptimize(direct.plane(0, 0));
    benchmark::ClobberMemory();
    frames += state.range(0);
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(direct_landscape)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!direct_drawer_matches_machine()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
