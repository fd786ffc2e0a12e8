// The window surface's present path: the 640 x 400 picture scaled into a full-screen area, every
// line changed (the sky's colour changes every frame), at 640 x 400, 1280 x 800, 1920 x 1080
// and 3840 x 2160; beside it, as the yardstick, a plain memcpy of the same number of output
// bytes (the picture's rect, bars left out), between two buffers of that size. Both in
// microseconds per frame; the ratio of the two is the figure to read, since the machine's speed
// varies from run to run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/picture_scaling.h"

namespace {

using zav::host::PictureRect;

PictureRect rect_for(const benchmark::State& state) {
  return zav::host::fit_picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                zav::host::Aspect::square);
}

void present(benchmark::State& state) {
  const PictureRect rect = rect_for(state);
  const auto pitch = static_cast<std::size_t>(state.range(0));
  std::vector<uint32_t> area(pitch * static_cast<std::size_t>(state.range(1)), 0);
  std::vector<uint32_t> picture(640 * 400);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u);
  zav::host::PictureScaler scaler;
  for (auto _ : state) {
    scaler.forget();  // every line drawn again
    benchmark::DoNotOptimize(scaler.draw(picture, area.data(), pitch, rect).size());
    benchmark::ClobberMemory();
  }
  const auto bytes = static_cast<int64_t>(rect.width) * rect.height * 4;
  state.SetBytesProcessed(state.iterations() * bytes);
}

void memcpy_yardstick(benchmark::State& state) {
  const PictureRect rect = rect_for(state);
  const auto bytes = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4;
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({640, 400})->Args({1280, 800})->Args({1920, 1080})->Args({3840, 2160});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(present)->Apply(sizes);
BENCHMARK(memcpy_yardstick)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
