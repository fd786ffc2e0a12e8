// Pattern drawing speed: single draws of 16 x 16 and 64 x 64 patterns at a byte-aligned and an
// odd pixel position, and a whole landscape's worth of draws (the ten layers' columns, 248
// patterns of 16 to 64 pixels). Rates are in draws per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "patterns/pattern_drawing.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"
#include "scene/landscape.h"

#include "direct/landscape_64.h"
#include "landscape_machine.h"

namespace {

using zav::bench::landscape_sides;

using Bench = zav::bench::LandscapeMachine;

void draw_one(benchmark::State& state) {
  Bench bench;
  const auto side = static_cast<uint16_t>(state.range(0));
  const auto shift = static_cast<uint16_t>(state.range(1));
  const uint16_t index = side == 16 ? 0 : 16;
  for (auto _ : state) {
    zav::draw_pattern(bench.patterns, static_cast<uint16_t>(160 + shift), 100, index);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(draw_one)
    ->ArgNames({"side", "shift"})
    ->Args({16, 0})
    ->Args({16, 3})
    ->Args({64, 0})
    ->Args({64, 3});

// One frame's landscape: every column of every layer, at scroll offsets that move on from
// frame to frame so that all shifts occur.
void landscape(benchmark::State& state) {
  Bench bench;
  zav::LayerScroll scroll{};
  int draws = 0;
  for (auto _ : state) {
    draws = zav::bench::DirectLandscape::each_column(scroll, [&](int x, int y, int16_t value) {
      zav::draw_pattern(bench.patterns, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                        static_cast<uint16_t>(value));
    });
  }
  state.SetItemsProcessed(state.iterations() * draws);
  state.counters["draws_per_landscape"] = draws;
}
BENCHMARK(landscape)->Unit(benchmark::kMicrosecond);

// The yardstick: the same landscape drawn with no machine model at all, straight into four plane
// arrays, shifting on the fly and updating all four planes of a byte in one go
// ((plane & ~mask) | colour). The machine-model drawing above is measured against it.
void landscape_direct(benchmark::State& state) {
  struct Direct {
    int w = 0, h = 0;
    std::vector<uint8_t> planes;  // mask, blue, red, green, intensity; w * h bytes each
  };
  std::array<Direct, 20> table;
  for (int value = 0; value < 20; ++value) {
    Direct& d = table[static_cast<std::size_t>(value)];
    d.h = landscape_sides[static_cast<std::size_t>(value / 4)];
    d.w = d.h / 8;
    d.planes.resize(static_cast<std::size_t>(5 * d.w * d.h));
    uint32_t seed = 12345u + static_cast<uint32_t>(value);
    for (auto& byte : d.planes) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(seed >> 16);
    }
  }
  std::array<std::vector<uint8_t>, 4> vram;
  for (auto& plane : vram) plane.assign(0x8000, 0);
  zav::LayerScroll scroll{};
  int draws = 0;
  for (auto _ : state) {
    draws = zav::bench::DirectLandscape::each_column(scroll, [&](int x, int y, int16_t value) {
      const Direct& d = table[static_cast<std::size_t>(value)];
      const int s = x & 7;
      const std::size_t plane_size = static_cast<std::size_t>(d.w * d.h);
      for (int l = 0; l < d.h; ++l) {
        const std::size_t o = static_cast<std::size_t>(80 * (y + l) + x / 8);
        if (o + static_cast<std::size_t>(d.w) >= 0x8000) break;
        std::array<unsigned, 5> carry{};
        for (int c = 0; c <= d.w; ++c) {
          std::array<uint8_t, 5> out{};
          for (std::size_t p = 0; p < 5; ++p) {
            const unsigned v =
                c < d.w ? d.planes[p * plane_size + static_cast<std::size_t>(l * d.w + c)] : 0u;
            out[p] = static_cast<uint8_t>(carry[p] | (v >> s));
            carry[p] = (v << (8 - s)) & 0xFF;
          }
          const uint8_t mask = out[0];
          for (std::size_t k = 0; k < 4; ++k) {
            uint8_t& b = vram[k][o + static_cast<std::size_t>(c)];
            b = static_cast<uint8_t>((b & ~mask) | out[k + 1]);
          }
        }
      }
    });
    benchmark::DoNotOptimize(vram[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * draws);
  state.counters["draws_per_landscape"] = draws;
}
BENCHMARK(landscape_direct)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
