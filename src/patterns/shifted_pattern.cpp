#include "patterns/shifted_pattern.h"

#include "machine/bus.h"

namespace zav {

void build_shifted_pattern(machine::Bus& bus, ShiftedPattern& out, uint16_t block,
                           uint16_t size) {
  const std::size_t w = size >> 8;
  const std::size_t h = size & 0xFF;
  const std::size_t plane = w * h;
  std::vector<uint8_t> source(5 * plane);
  bus.read_block(block, 0, source);

  out.block = block;
  out.size = size;
  out.rows.assign(8 * 5 * (w + 1) * h, 0);
  uint8_t* dst = out.rows.data();
  for (unsigned s = 0; s < 8; ++s) {
    for (std::size_t p = 0; p < 5; ++p) {
      const uint8_t* src = source.data() + p * plane;
      for (std::size_t l = 0; l < h; ++l, src += w, dst += w + 1) {
        // One line as one row of bits moved right by s: what leaves a byte enters the next.
        unsigned carry = 0;
        for (std::size_t i = 0; i < w; ++i) {
          dst[i] = static_cast<uint8_t>(carry | (src[i] >> s));
          carry = (static_cast<unsigned>(src[i]) << (8 - s)) & 0xFFu;
        }
        dst[w] = static_cast<uint8_t>(carry);
      }
    }
  }
}

}  // namespace zav
