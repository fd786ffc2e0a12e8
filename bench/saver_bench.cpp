// The whole saver, frames per second, on the virtual clock with our own pictures: benchmark mode
// (/B, drawn as fast as the machine allows), /B with /S, and normal mode with its retrace waits
// taking no time. Each iteration is one run of the given number of frames from the same start.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "direct/landscape_64.h"
#include "harness/saver_harness.h"

namespace {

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
  zav::bench::DirectLandscape direct;
  int64_t frames = 0;
  for (auto _ : state) {
    for (int64_t f = 0; f < state.range(0); ++f) benchmark::DoNotOptimize(direct.frame());
    benchmark::DoNotOptimize(direct.plane(0));
    benchmark::ClobberMemory();
    frames += state.range(0);
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(direct_landscape)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
