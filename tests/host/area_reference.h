// Area-weighted scaling straight from its definition, in doubles, as a yardstick for the
// scaler: each screen pixel's footprint on the picture, and the share of it that each picture
// pixel covers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zav::host::testing {

inline int channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }

// picture: pw x ph pixels, 0x00RRGGBB; the result w x h.
inline std::vector<uint32_t> area_reference(const std::vector<uint32_t>& picture, int pw, int ph,
                                            int w, int h) {
  std::vector<uint32_t> out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const double y0 = y * double(ph) / h, y1 = (y + 1) * double(ph) / h;
    for (int x = 0; x < w; ++x) {
      const double x0 = x * double(pw) / w, x1 = (x + 1) * double(pw) / w;
      double sum[3] = {0, 0, 0};
      for (int sy = static_cast<int>(y0); sy < y1 && sy < ph; ++sy) {
        const double dy = std::min<double>(y1, sy + 1) - std::max<double>(y0, sy);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < pw; ++sx) {
          const double share = dy * (std::min<double>(x1, sx + 1) - std::max<double>(x0, sx));
          const uint32_t p = picture[static_cast<std::size_t>(sy) * pw + sx];
          for (int c = 0; c < 3; ++c) sum[c] += share * channel(p, c);
        }
      }
      uint32_t p = 0;
      for (int c = 0; c < 3; ++c) {
        p |= static_cast<uint32_t>(std::lround(sum[c] / ((x1 - x0) * (y1 - y0)))) << (8 * c);
      }
      out[static_cast<std::size_t>(y) * w + x] = p;
    }
  }
  return out;
}

}  // namespace zav::host::testing
