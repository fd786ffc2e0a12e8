#include "host/picture_scaling.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zav::host {

int shape_height(Aspect aspect) { return aspect == Aspect::crt ? 480 : picture_height; }

PictureRect window_rect(int scale, Aspect aspect) {
  return {0, 0, picture_width * scale, shape_height(aspect) * scale};
}

PictureRect fit_picture(int width, int height, Aspect aspect) {
  if (width <= 0 || height <= 0) return {};
  const int64_t shape_w = picture_width;
  const int64_t shape_h = shape_height(aspect);
  int64_t w = width;
  int64_t h = height;
  if (w * shape_h <= h * shape_w) {
    h = std::max<int64_t>(1, w * shape_h / shape_w);  // bars above and below
  } else {
    w = std::max<int64_t>(1, h * shape_w / shape_h);  // bars left and right
  }
  return {static_cast<int>((width - w) / 2), static_cast<int>((height - h) / 2),
          static_cast<int>(w), static_cast<int>(h)};
}

void PictureScaler::update_maps(int width, int height) {
  if (static_cast<int>(columns_.size()) != width) {
    columns_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      // Sample at the centre of each window pixel.
      columns_[static_cast<std::size_t>(x)] =
          static_cast<uint16_t>((2 * int64_t{x} + 1) * picture_width / (2 * int64_t{width}));
    }
  }
  if (static_cast<int>(rows_.size()) != height) {
    rows_.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      rows_[static_cast<std::size_t>(y)] =
          static_cast<uint16_t>((2 * int64_t{y} + 1) * picture_height / (2 * int64_t{height}));
    }
  }
}

namespace {

// Each pixel twice. The window's pixels are written once a frame and not read back, so where
// the row is aligned they go out with streaming stores that do not pull the window's memory
// into the cache first: that halves the memory traffic of the default 2x window.
void double_row(const uint32_t* in, uint32_t* out) {
#if defined(__SSE2__)
  if (reinterpret_cast<uintptr_t>(out) % 16 == 0) {
    for (int x = 0; x < picture_width; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(four, four));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(four, four));
    }
    return;
  }
#endif
  for (int x = 0; x < picture_width; ++x) out[2 * x] = out[2 * x + 1] = in[x];
}

}  // namespace

void PictureScaler::draw(std::span<const uint32_t> picture, uint32_t* area, std::size_t pitch,
                         PictureRect rect) {
  if (rect.width <= 0 || rect.height <= 0 ||
      picture.size() < std::size_t{picture_width} * picture_height) {
    return;
  }
  update_maps(rect.width, rect.height);
  const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * sizeof(uint32_t);
  const uint32_t* previous_row = nullptr;
  int previous_source = -1;
  for (int y = 0; y < rect.height; ++y) {
    uint32_t* out = area + static_cast<std::size_t>(rect.y + y) * pitch + rect.x;
    const int source = rows_[static_cast<std::size_t>(y)];
    const uint32_t* in = picture.data() + static_cast<std::size_t>(source) * picture_width;
    if (rect.width == 2 * picture_width) {
      double_row(in, out);
      continue;
    }
    if (source == previous_source) {
      std::memcpy(out, previous_row, row_bytes);  // a repeated line: copy the one just made
      continue;
    }
    if (rect.width == picture_width) {
      std::memcpy(out, in, row_bytes);
    } else {
      for (int x = 0; x < rect.width; ++x) out[x] = in[columns_[static_cast<std::size_t>(x)]];
    }
    previous_row = out;
    previous_source = source;
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streaming stores are done before the picture is handed on
#endif
}

void fill_outside(uint32_t* area, std::size_t pitch, int width, int height, PictureRect rect,
                  uint32_t colour) {
  for (int y = 0; y < height; ++y) {
    uint32_t* row = area + static_cast<std::size_t>(y) * pitch;
    if (y < rect.y || y >= rect.y + rect.height) {
      std::fill(row, row + width, colour);
    } else {
      std::fill(row, row + std::clamp(rect.x, 0, width), colour);
      std::fill(row + std::clamp(rect.x + rect.width, 0, width), row + width, colour);
    }
  }
}

}  // namespace zav::host
