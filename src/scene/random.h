// The scene's one source of pseudo-random numbers, and the integer square root that places the
// sun and the moon on their arc.
#pragma once

#include <cstdint>

namespace zav {

struct RandomSource {
  uint32_t seed = 1;  // RandomSeed
};

uint16_t random_word(RandomSource& random);  // 0..32767
uint16_t square_root(uint32_t n);            // nearest integer to the root; 0 for 0 or too big

}  // namespace zav
