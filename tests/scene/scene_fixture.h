// A scene on a fresh machine whose pictures are recorded instead of drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"
#include "scene/frame_state.h"
#include "scene/random.h"
#include "scene/scene.h"

namespace zav::testing {

struct DrawCall {
  int x, y;
  int index;
  bool opaque = false;
  bool operator==(const DrawCall&) const = default;
};

struct SceneFixture {
  machine::Machine machine;
  Pc98 pc98{machine};
  Patterns patterns{pc98};
  Scene scene{patterns};
  std::vector<DrawCall> draws;

  SceneFixture() {
    scene.canvas.draw = [this](uint16_t x, uint16_t y, uint16_t index) {
      draws.push_back({x, y, index, false});
    };
    scene.canvas.draw_opaque = [this](int16_t x, int16_t y, uint16_t index) {
      draws.push_back({x, y, index, true});
    };
  }
};

// How many numbers were drawn to take a random source from `before` to `after` (up to limit).
inline int draws_between(RandomSource before, const RandomSource& after, int limit = 64) {
  for (int n = 0; n <= limit; ++n) {
    if (before.seed == after.seed) return n;
    random_word(before);
  }
  return -1;
}

// The first seed from `start` on whose next numbers satisfy the test, given the numbers in order.
template <typename Test>
uint32_t find_seed(Test test, int count, uint32_t start = 1) {
  for (uint32_t seed = start;; ++seed) {
    RandomSource source{seed};
    std::vector<uint16_t> numbers;
    for (int k = 0; k < count; ++k) numbers.push_back(random_word(source));
    if (test(numbers)) return seed;
  }
}

}  // namespace zav::testing
