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
  if (width != width_) {
    width_ = width;
    columns_.resize(static_cast<std::size_t>(width));
    runs_.assign(picture_width, 0);
    for (int x = 0; x < width; ++x) {
      // Sample at the centre of each output pixel.
      const auto source =
          static_cast<uint16_t>((2 * int64_t{x} + 1) * picture_width / (2 * int64_t{width}));
      columns_[static_cast<std::size_t>(x)] = source;
      uint8_t& run = runs_[source];
      run = static_cast<uint8_t>(std::min(255, run + 1));
    }
    max_run_ = *std::max_element(runs_.begin(), runs_.end());
    line_.resize(static_cast<std::size_t>(width) + short_run);
  }
  if (height != height_) {
    height_ = height;
    first_row_.assign(picture_height, 0);
    row_count_.assign(picture_height, 0);
    for (int y = height - 1; y >= 0; --y) {
      const auto source =
          static_cast<std::size_t>((2 * int64_t{y} + 1) * picture_height / (2 * int64_t{height}));
      first_row_[source] = y;
      ++row_count_[source];
    }
  }
}

namespace {

constexpr std::size_t stream_above = std::size_t{6} << 20;

// Copies n pixels to an area row. Where the row is aligned the pixels go out with streaming
// stores, which do not read the area's memory into the cache first: on a large window that
// halves the memory traffic.
void stream_row(uint32_t* out, const uint32_t* in, std::size_t n) {
#if defined(__SSE2__)
  std::size_t i = 0;
  for (; i < n && reinterpret_cast<uintptr_t>(out + i) % 16 != 0; ++i) out[i] = in[i];
  for (; i + 16 <= n; i += 16) {
    const auto* src = reinterpret_cast<const __m128i*>(in + i);
    auto* dst = reinterpret_cast<__m128i*>(out + i);
    const __m128i a = _mm_loadu_si128(src);
    const __m128i b = _mm_loadu_si128(src + 1);
    const __m128i c = _mm_loadu_si128(src + 2);
    const __m128i d = _mm_loadu_si128(src + 3);
    _mm_stream_si128(dst, a);
    _mm_stream_si128(dst + 1, b);
    _mm_stream_si128(dst + 2, c);
    _mm_stream_si128(dst + 3, d);
  }
  for (; i + 4 <= n; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
  }
  for (; i < n; ++i) out[i] = in[i];
#else
  std::memcpy(out, in, n * sizeof(uint32_t));
#endif
}

// Each pixel twice.
void double_line(const uint32_t* in, uint32_t* out) {
#if defined(__SSE2__)
  for (int x = 0; x < picture_width; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(four, four));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(four, four));
  }
#else
  for (int x = 0; x < picture_width; ++x) out[2 * x] = out[2 * x + 1] = in[x];
#endif
}

}  // namespace

void PictureScaler::build_line(const uint32_t* in, uint32_t* out) const {
  if (width_ == 2 * picture_width) {
    double_line(in, out);
  } else if (width_ >= picture_width && max_run_ <= short_run) {
    // Wider than the picture: each picture pixel makes a run of one or more output pixels. A
    // whole short run's worth is stored every time (two vector stores), and the next run starts
    // where this one ends, over what was stored past it.
    for (std::size_t x = 0; x < picture_width; ++x) {
      const uint32_t v = in[x];
      for (std::size_t j = 0; j < short_run; ++j) out[j] = v;
      out += runs_[x];
    }
  } else if (width_ >= picture_width) {
    for (std::size_t x = 0; x < picture_width; ++x) {
      const uint32_t v = in[x];
      for (unsigned r = runs_[x]; r != 0; --r) *out++ = v;
    }
  } else {
    for (int x = 0; x < width_; ++x) out[x] = in[columns_[static_cast<std::size_t>(x)]];
  }
}

const std::vector<RowSpan>& PictureScaler::draw(std::span<const uint32_t> picture,
                                                uint32_t* area, std::size_t pitch,
                                                PictureRect rect) {
  written_.clear();
  constexpr std::size_t picture_pixels = std::size_t{picture_width} * picture_height;
  if (rect.width <= 0 || rect.height <= 0 || picture.size() < picture_pixels) return written_;
  update_maps(rect.width, rect.height);
  const bool all = !drawn_ || rect != drawn_rect_;
  const auto width = static_cast<std::size_t>(rect.width);
  // At the picture's own width the area's first row of a line is the line as drawn last, and
  // tells whether it changed; otherwise a copy of the last picture is kept.
  const bool own_width = width == picture_width;
  if (!own_width && drawn_picture_.size() != picture_pixels) drawn_picture_.assign(picture_pixels, 0);
  // A picture that fits in the cache with room to spare is stored as usual: whoever reads it
  // next (the X server) finds it there. A larger one would only push everything else out.
  const bool stream =
      width * static_cast<std::size_t>(rect.height) * sizeof(uint32_t) > stream_above;
  for (std::size_t sy = 0; sy < picture_height; ++sy) {
    const int count = row_count_[sy];
    if (count == 0) continue;
    const uint32_t* in = picture.data() + sy * picture_width;
    const int first = rect.y + first_row_[sy];
    uint32_t* last = own_width ? area + static_cast<std::size_t>(first) * pitch + rect.x
                               : drawn_picture_.data() + sy * picture_width;
    if (!all && std::memcmp(in, last, picture_width * sizeof(uint32_t)) == 0) continue;
    const uint32_t* line = in;
    if (!own_width) {
      std::memcpy(last, in, picture_width * sizeof(uint32_t));
      build_line(in, line_.data());
      line = line_.data();
    }
    for (int r = 0; r < count; ++r) {
      uint32_t* row = area + static_cast<std::size_t>(first + r) * pitch + rect.x;
      if (stream) {
        stream_row(row, line, width);
      } else {
        std::memcpy(row, line, width * sizeof(uint32_t));
      }
    }
    if (!written_.empty() && written_.back().y + written_.back().height == first) {
      written_.back().height += count;
    } else {
      written_.push_back({first, count});
    }
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streaming stores are done before the picture is handed on
#endif
  drawn_ = true;
  drawn_rect_ = rect;
  return written_;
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
