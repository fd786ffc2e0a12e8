// A machine with the landscape's twenty patterns in its table (index = column value), of the
// landscape's sides and made-up colours, each with its own transparent colour: what the
// pattern and saver benchmarks draw with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/memory_blocks.h"
#include "machine/machine.h"
#include "patterns/bfnt_loader.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"

namespace zav::bench {

// Sides of the landscape patterns by column value: 0-3 16, 4-7 24, 8-11 32, 12-15 48, 16-19 64.
inline constexpr std::array<uint16_t, 5> landscape_sides{16, 24, 32, 48, 64};

struct LandscapeMachine {
  LandscapeMachine()
      : machine(std::make_unique<machine::Machine>()), pc98(*machine), patterns(pc98) {
    machine->out(0x6A, 0x01);
    for (int value = 0; value < 20; ++value) {
      add(landscape_sides[static_cast<std::size_t>(value / 4)], value);
    }
  }

  void add(uint16_t side, int value) {
    const uint16_t w = side / 8;
    std::vector<uint8_t> planes(4 * std::size_t{w} * side);
    uint32_t seed = 12345u + static_cast<uint32_t>(value);
    for (auto& byte : planes) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(seed >> 16);
    }
    const int32_t buffer = temp_alloc(*machine, pc98.arena, static_cast<uint16_t>(planes.size()));
    machine->write_block(static_cast<uint16_t>(buffer), 0, planes);
    store_pattern(patterns, static_cast<int16_t>(value % 16), static_cast<uint16_t>(buffer),
                  static_cast<uint16_t>(w << 8 | side));
    temp_release(pc98.arena, static_cast<uint16_t>(buffer));
  }

  std::unique_ptr<machine::Machine> machine;
  Pc98 pc98;
  Patterns patterns;
};

}  // namespace zav::bench
