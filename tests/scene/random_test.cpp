/*
 * Pins the random source to exact numbers and checks that square_root rounds to the nearest
 * integer. random_word steps a 32-bit seed and returns 15 bits of the new state, so a given seed
 * fixes all the numbers that follow.
 */
#include "scene/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zav {
namespace {

std::vector<uint16_t> draws(uint32_t seed, int count) {
  RandomSource random{seed};
  std::vector<uint16_t> out;
  for (int i = 0; i < count; ++i) out.push_back(random_word(random));
  return out;
}

TEST(RandomWord, SequencesFromTheLoadSeedAndFromZero) {
  EXPECT_EQ(RandomSource{}.seed, 1u);
  EXPECT_EQ(draws(1, 5), (std::vector<uint16_t>{346, 130, 10982, 1090, 11656}));
  // Seed 0 steps to 0 x 22695477 + 1 = 1. That yields 0, and from there the run is the one from
  // seed 1.
  EXPECT_EQ(draws(0, 3), (std::vector<uint16_t>{0, 346, 130}));
}

TEST(RandomWord, StateWrapsAndResultsStayBelow32768) {
  RandomSource random{0xFFFFFFFFu};
  // The product wraps at 32 bits, and the result is bits 16 to 30 of the new state.
  EXPECT_EQ(random_word(random), ((0xFFFFFFFFu * 22695477u + 1u) >> 16) & 0x7FFF);
  EXPECT_EQ(random.seed, 0xFFFFFFFFu * 22695477u + 1u);
  uint16_t highest = 0;
  for (int i = 0; i < 100000; ++i) highest = std::max(highest, random_word(random));
  EXPECT_EQ(highest, 32767);
}

TEST(SquareRoot, Table) {
  struct Case {
    uint32_t n;
    uint16_t root;
  };
  // 32767 x 32768 = 1073709056 is the last argument that rounds to 32767; anything larger gives 0.
  const Case cases[] = {{0, 0},         {1, 1},         {2, 1},          {3, 2},
                        {4, 2},         {40000, 200},   {65535, 256},    {65536, 256},
                        {104516, 323},  {105025, 324},  {1073709056, 32767},
                        {1073709057, 0}, {4294967295u, 0}};
  for (const Case& c : cases) EXPECT_EQ(square_root(c.n), c.root) << "n = " << c.n;
}

TEST(SquareRoot, NearestIntegerAcrossTheRange) {
  // Every integer around each square and each half-way point, up to the largest argument.
  for (uint64_t r = 1; r <= 32767; ++r) {
    for (int64_t d = -2; d <= 2; ++d) {
      for (const uint64_t centre : {r * r, r * r + r}) {
        // Signed, so 1 - 2 becomes -1 and is skipped instead of wrapping to a huge value.
        const int64_t n = static_cast<int64_t>(centre) + d;
        if (n < 1 || n > 1073709056) continue;
        const uint64_t root = square_root(static_cast<uint32_t>(n));
        // The nearest integer r to the root of n satisfies r^2 - r < n <= r^2 + r.
        ASSERT_TRUE(root * root - root < static_cast<uint64_t>(n) &&
                    static_cast<uint64_t>(n) <= root * root + root)
            << "n = " << n << " gave " << root;
      }
    }
  }
}

}  // namespace
}  // namespace zav
