// The machine's hot paths: rows written through the graphic charger in read-modify-write mode
// (the pattern drawing's passes, one by one and as one batch) and the scan-out of a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/chips/graphics_vram.h"
#include "machine/machine.h"

namespace {

using zav::machine::Machine;
using zav::machine::PortWrite;
using zav::machine::RowPass;
using zav::machine::Registers;

// A pattern's pass: a square pattern of (width - 1) * 8 pixels drawn shifted, so rows of `width`
// bytes, as many rows as pixels across, 80 bytes apart, through the blue window. Arguments: row
// width in bytes (9: a 64-pixel pattern, 3: 16 pixels), charger mode (CEh: only blue enabled;
// C0h: all four planes). Bytes counted are bytes written to the window.
void BM_ChargerRowsReadModifyWrite(benchmark::State& state) {
  const auto width = static_cast<std::size_t>(state.range(0));
  const auto mode = static_cast<uint8_t>(state.range(1));
  const std::size_t rows = (width - 1) * 8;
  Machine m;
  m.out(0x7C, mode);
  for (int i = 0; i < 4; ++i) m.out(0x7E, 0xFF);
  std::vector<uint8_t> src(width * rows);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37);
  uint16_t offset = 0;
  for (auto _ : state) {
    m.write_rows(0xA800, offset, src.data(), width, rows, width, 80);
    offset = static_cast<uint16_t>((offset + 83) % 8000);  // somewhere on the top of the screen
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * width * rows));
}
BENCHMARK(BM_ChargerRowsReadModifyWrite)
    ->ArgNames({"width", "mode"})
    ->Args({9, 0xCE})
    ->Args({9, 0xC0})
    ->Args({3, 0xCE})
    ->Args({3, 0xC0});

// A masked draw of a square pattern of (width - 1) * 8 pixels, shifted: a pass of the mask
// clearing all four planes, then one pass per plane setting its bits, each with its port writes.
// Argument 0: the row width in bytes; argument 1: 1 for the passes in one write_passes batch, 0
// for the same port writes and write_rows calls one by one. Items: draws.
void BM_MaskedDraw(benchmark::State& state) {
  const auto width = static_cast<std::size_t>(state.range(0));
  const bool batch = state.range(1) != 0;
  const std::size_t rows = (width - 1) * 8;
  Machine m;
  m.out(0x6A, 0x01);
  std::vector<uint8_t> src(5 * width * rows);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37);
  static constexpr PortWrite mask[] = {{0x7C, 0xC0}, {0x7E, 0}, {0x7E, 0}, {0x7E, 0}, {0x7E, 0}};
  static constexpr PortWrite blue[] = {{0x7C, 0xCE}, {0x7E, 0xFF}, {0x7E, 0xFF}, {0x7E, 0xFF},
                                       {0x7E, 0xFF}};
  static constexpr PortWrite red[] = {{0x7C, 0xCD}};
  static constexpr PortWrite green[] = {{0x7C, 0xCB}};
  static constexpr PortWrite intensity[] = {{0x7C, 0xC7}};
  static constexpr PortWrite off[] = {{0x7C, 0x00}};
  const std::array<RowPass, 6> passes = {
      RowPass{mask, src.data()},
      RowPass{blue, src.data() + width * rows},
      RowPass{red, src.data() + 2 * width * rows},
      RowPass{green, src.data() + 3 * width * rows},
      RowPass{intensity, src.data() + 4 * width * rows},
      RowPass{off, nullptr}};
  uint16_t offset = 0;
  for (auto _ : state) {
    if (batch) {
      m.write_passes({0xA800, offset, width, rows, width, 80}, passes);
    } else {
      for (const RowPass& p : passes) {
        for (const PortWrite& o : p.outs) m.out(o.port, o.value);
        if (p.src != nullptr) m.write_rows(0xA800, offset, p.src, width, rows, width, 80);
      }
    }
    offset = static_cast<uint16_t>((offset + 83) % 8000);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskedDraw)
    ->ArgNames({"width", "batch"})
    ->Args({9, 0})
    ->Args({9, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({3, 0})
    ->Args({3, 1});

void BM_ScanOut(benchmark::State& state) {
  Machine m;
  Registers graphics_start;  // the BIOS switching the graphics display on
  graphics_start.set_ah(0x40);
  m.interrupt(0x18, graphics_start);
  m.out(0x6A, 0x01);
  for (int page = 0; page < 2; ++page) {
    for (int k = 0; k < 4; ++k) {
      uint8_t* p = m.vram().plane(page, k);
      for (int i = 0; i < 32000; ++i) p[i] = static_cast<uint8_t>(i * (k + 3));
    }
  }
  std::vector<uint32_t> pixels(Machine::screen_width * Machine::screen_height);
  for (auto _ : state) {
    m.scan_out(pixels);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_ScanOut)->Unit(benchmark::kMicrosecond);

// The conversion alone: every line of a page of varied bytes through the palette, into a
// picture that stays in the cache.
void BM_ScanOutConvert(benchmark::State& state) {
  Machine m;
  m.out(0x6A, 0x01);
  for (int k = 0; k < 4; ++k) {
    uint8_t* p = m.vram().plane(0, k);
    for (int i = 0; i < 32000; ++i) p[i] = static_cast<uint8_t>(i * (k + 3));
  }
  std::vector<uint32_t> pixels(Machine::screen_width * Machine::screen_height);
  for (auto _ : state) {
    zav::machine::scan_out(m.vram(), m.palette(), true, pixels);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // pictures
}
BENCHMARK(BM_ScanOutConvert)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
