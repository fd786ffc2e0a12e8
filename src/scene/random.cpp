// The scene's random numbers (a 32-bit linear congruential generator) and the integer square
// root that places the sun and the moon.
#include "scene/random.h"

namespace zav {

uint16_t random_word(RandomSource& random) {
  random.seed = random.seed * 22695477u + 1u;  // 015A4E35h, modulo 2^32
  return static_cast<uint16_t>((random.seed >> 16) & 0x7FFFu);
}

namespace {

// A first guess at the root of m that keeps every quotient m / g within 16 bits: 8000h >> k
// for the k-th bit pair from the top (FFFFh for the top pair itself), 80h >> k below bit 16.
uint16_t first_guess(uint32_t m) {
  if ((m >> 16) != 0) {
    if ((m >> 30) != 0) return 0xFFFF;
    for (int k = 1; k < 8; ++k) {
      if (((m >> (30 - 2 * k)) & 3u) != 0) return static_cast<uint16_t>(0x8000u >> k);
    }
  }
  for (int k = 0; k < 8; ++k) {
    if (((m >> (14 - 2 * k)) & 3u) != 0) return static_cast<uint16_t>(0x80u >> k);
  }
  return 1;  // m is never 0 here
}

}  // namespace

uint16_t square_root(uint32_t n) {
  if (n == 0 || n > 0x3FFF8000u) return 0;
  const uint32_t m = 4 * n;  // the root of m is twice the root of n
  uint32_t g = first_guess(m);
  // Heron's step with 16-bit quotients; it settles on the floor of the root within a few steps.
  for (;;) {
    const uint32_t previous = g;
    const uint32_t q = m / g;
    g = (g + q) / 2;
    if (g == q || g == previous) break;
  }
  return static_cast<uint16_t>((g + 1) / 2);  // half of floor(2 root n), rounded half up
}

}  // namespace zav
