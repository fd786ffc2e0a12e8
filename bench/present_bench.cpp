// The window surface's present path: the 640 x 400 picture scaled into a full-screen area, every
// line changed, at 640 x 400, 1280 x 800, 1920 x 1080 and 3840 x 2160: sharp (area-weighted)
// and nearest scaling, and sharp with the plain loops in place of the vector ones. Beside them,
// as yardsticks, a memcpy and a memset of the same number of output bytes (the picture's rect,
// bars left out). All in microseconds per frame; the ratios are the figures to read, since the
// machine's speed varies from run to run (run with --benchmark_repetitions to see how much).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/picture_scaling.h"

namespace {

using zav::host::PictureRect;
using zav::host::Scaling;

PictureRect rect_for(const benchmark::State& state) {
  return zav::host::fit_picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                zav::host::Aspect::square);
}

std::size_t output_bytes(const PictureRect& rect) {
  return static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4;
}

void present(benchmark::State& state, Scaling scaling, const zav::host::LineKernels& kernels) {
  const PictureRect rect = rect_for(state);
  const auto pitch = static_cast<std::size_t>(state.range(0));
  std::vector<uint32_t> area(pitch * static_cast<std::size_t>(state.range(1)), 0);
  // The picture's own colours (levels times 17), different from each pixel to the next.
  std::vector<uint32_t> picture(640 * 400);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    picture[i] = (static_cast<uint32_t>(i * 2654435761u) >> 8) % 16 * 0x111111;
  }
  zav::host::PictureScaler scaler(scaling, kernels);
  for (auto _ : state) {
    scaler.forget();  // every line drawn again
    benchmark::DoNotOptimize(scaler.draw(picture, area.data(), pitch, rect).size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output_bytes(rect)));
}

void sharp(benchmark::State& state) { present(state, Scaling::sharp, zav::host::best_line_kernels()); }
void nearest(benchmark::State& state) { present(state, Scaling::nearest, zav::host::best_line_kernels()); }
void sharp_plain_loops(benchmark::State& state) {
  present(state, Scaling::sharp, zav::host::plain_line_kernels());
}

void memcpy_yardstick(benchmark::State& state) {
  const std::size_t bytes = output_bytes(rect_for(state));
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void memset_yardstick(benchmark::State& state) {
  const std::size_t bytes = output_bytes(rect_for(state));
  std::vector<uint8_t> to(bytes, 0);
  int value = 0;
  for (auto _ : state) {
    std::memset(to.data(), ++value & 0xFF, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}


// Size by size, so that the peers of one size run close together in time.
void all_at(int w, int h) {
  for (auto [name, fn] : {std::pair{"sharp", &sharp}, {"nearest", &nearest},
                          {"sharp_plain_loops", &sharp_plain_loops},
                          {"memcpy", &memcpy_yardstick}, {"memset", &memset_yardstick}}) {
    benchmark::RegisterBenchmark(name, fn)->ArgNames({"w", "h"})->Args({w, h})->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (auto [w, h] : {std::pair{640, 400}, {1280, 800}, {1920, 1080}, {3840, 2160}}) all_at(w, h);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
