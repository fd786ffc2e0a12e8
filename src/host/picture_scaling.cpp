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

PictureRect place_picture(int width, int height, Aspect aspect, Scaling scaling) {
  const int shape_h = shape_height(aspect);
  if (scaling == Scaling::integer && width >= picture_width && height >= shape_h) {
    const int k = std::min(width / picture_width, height / shape_h);
    const int w = k * picture_width;
    const int h = k * shape_h;
    return {(width - w) / 2, (height - h) / 2, w, h};
  }
  return fit_picture(width, height, aspect);
}

AxisTaps area_taps(int sources, int outputs) {
  AxisTaps taps;
  if (sources <= 0 || outputs <= 0) return taps;
  // In units of 1/(sources * outputs) of the axis: a picture pixel is `outputs` long, a screen
  // pixel `sources`.
  const int64_t s = sources;
  const int64_t d = outputs;
  for (int64_t o = 0; o < d; ++o) {
    const int64_t lo = o * s;
    const int64_t hi = lo + s;
    int64_t covered = 0;
    int64_t given = 0;  // in 256ths, rounded as the running total is
    auto first = static_cast<uint16_t>(lo / d);
    const auto at = static_cast<uint32_t>(taps.weights.size());
    for (int64_t k = lo / d; k <= (hi - 1) / d; ++k) {
      covered += std::min(hi, (k + 1) * d) - std::max(lo, k * d);
      const int64_t total = (512 * covered + s) / (2 * s);
      const auto w = static_cast<uint16_t>(total - given);
      given = total;
      if (w == 0 && taps.weights.size() == at) {
        ++first;  // a sliver at the start
        continue;
      }
      taps.weights.push_back(w);
    }
    while (taps.weights.size() > at + 1 && taps.weights.back() == 0) taps.weights.pop_back();
    taps.first.push_back(first);
    taps.count.push_back(static_cast<uint16_t>(taps.weights.size() - at));
    taps.at.push_back(at);
  }
  return taps;
}

AxisTaps nearest_taps(int sources, int outputs) {
  AxisTaps taps;
  for (int o = 0; o < outputs; ++o) {
    // Sampled at the centre of each output pixel.
    taps.first.push_back(
        static_cast<uint16_t>((2 * int64_t{o} + 1) * sources / (2 * int64_t{outputs})));
    taps.count.push_back(1);
    taps.at.push_back(static_cast<uint32_t>(o));
    taps.weights.push_back(256);
  }
  return taps;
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


// The weighted sum of count pixels at in[0], in[step], ..., each channel rounded.
uint32_t weighted(const uint32_t* in, std::size_t step, const uint16_t* weights, unsigned count) {
  uint32_t r = 128, g = 128, b = 128;
  for (unsigned k = 0; k < count; ++k) {
    const uint32_t p = in[k * step];
    r += ((p >> 16) & 0xFF) * weights[k];
    g += ((p >> 8) & 0xFF) * weights[k];
    b += (p & 0xFF) * weights[k];
  }
  return ((r >> 8) << 16) | ((g >> 8) << 8) | (b >> 8);
}

}  // namespace

// A blend's weight in 128ths, from one in 256ths that is neither 0 nor 256.
uint16_t weight_in_128ths(uint16_t w256) {
  return blend_weight(std::clamp((w256 + 1u) / 2u, 1u, 127u));
}

void PictureScaler::update_columns(int width) {
  width_ = width;
  columns_ = scaling_ == Scaling::nearest ? nearest_taps(picture_width, width)
                                          : area_taps(picture_width, width);
  const auto n = static_cast<std::size_t>(width);
  const unsigned most = *std::max_element(columns_.count.begin(), columns_.count.end());
  bool identity = width == picture_width;
  for (std::size_t x = 0; identity && x < n; ++x) identity = columns_.first[x] == x;
  index_.assign(n, 0);
  edge_weights_.assign(picture_width, blend_weight(64));
  has_edges_ = false;
  if (identity) {
    build_ = Build::copy;
  } else if (most <= 2) {
    // A screen column is one picture pixel, or the blend at its edge with the next: an edge
    // falls in one column only, so a picture pixel's edge blend is one per line.
    build_ = Build::expand;
    for (std::size_t x = 0; x < n; ++x) {
      const uint16_t first = columns_.first[x];
      const bool edge = columns_.count[x] == 2;
      index_[x] = static_cast<uint16_t>(first | (edge ? 0x8000 : 0));
      if (edge) edge_weights_[first] = weight_in_128ths(columns_.weights[columns_.at[x]]);
      has_edges_ = has_edges_ || edge;
    }
  } else {
    build_ = Build::general;
  }
  // Groups of eight output pixels that come from eight picture pixels in a row, none past the
  // line's end.
  const std::size_t padded = (n + 7) / 8 * 8;
  groups_.assign(padded / 8, 0);
  lanes_.assign(padded, 0);
  grouped_ = build_ == Build::expand;
  for (std::size_t g = 0; grouped_ && g < groups_.size(); ++g) {
    const auto base = std::min<uint32_t>(index_[8 * g] & 0x7FFF, picture_width - 8);
    groups_[g] = base;
    for (std::size_t x = 8 * g; x < std::min(n, 8 * g + 8); ++x) {
      const uint32_t offset = (index_[x] & 0x7FFFu) - base;
      if (offset >= 8) grouped_ = false;
      lanes_[x] = offset | ((index_[x] & 0x8000) != 0 ? 8 : 0);
    }
  }
  edges_.assign(picture_width, 0);
  for (BuiltLine& b : built_) {
    b.line = -1;
    b.pixels.assign(padded, 0);
  }
  line_.assign(padded, 0);
}

void PictureScaler::update_rows(int height) {
  height_ = height;
  rows_ = scaling_ == Scaling::nearest ? nearest_taps(picture_height, height)
                                       : area_taps(picture_height, height);
  blended_.assign(picture_width, 0);
}

void PictureScaler::build_line(const uint32_t* in, uint32_t* out) {
  const auto n = static_cast<std::size_t>(width_);
  switch (build_) {
    case Build::copy: std::memcpy(out, in, n * sizeof(uint32_t)); break;
    case Build::expand:
      if (has_edges_) kernels_->edges(in, edge_weights_.data(), edges_.data(), picture_width);
      kernels_->expand(in, has_edges_ ? edges_.data() : in, index_.data(), grouped_ ? groups_.data() : nullptr,
                       lanes_.data(), out, n);
      break;
    case Build::general:
      for (std::size_t x = 0; x < n; ++x) {
        out[x] = weighted(in + columns_.first[x], 1, columns_.weights.data() + columns_.at[x],
                          columns_.count[x]);
      }
      break;
  }
}

// Picture line `line` at the rect's width, built at most once a frame: rows go down the
// picture, so of the two kept the one further up goes first.
const uint32_t* PictureScaler::built(const uint32_t* picture, int line) {
  const uint32_t* in = picture + static_cast<std::size_t>(line) * picture_width;
  if (build_ == Build::copy) return in;
  for (BuiltLine& b : built_) {
    if (b.line == line) return b.pixels.data();
  }
  BuiltLine& b = built_[0].line < built_[1].line ? built_[0] : built_[1];
  build_line(in, b.pixels.data());
  b.line = line;
  return b.pixels.data();
}

// The pixels of an output row: a built line, the blend of two, or (scaled down) the weighted
// sum of several picture lines, built.
const uint32_t* PictureScaler::row_pixels(const uint32_t* picture, int row) {
  const auto r = static_cast<std::size_t>(row);
  const int first = rows_.first[r];
  const uint16_t* weights = rows_.weights.data() + rows_.at[r];
  const auto n = static_cast<std::size_t>(width_);
  switch (rows_.count[r]) {
    case 1: return built(picture, first);
    case 2: {
      const uint32_t* a = built(picture, first);
      const uint32_t* b = built(picture, first + 1);
      kernels_->blend_lines(a, b, weight_in_128ths(weights[0]), line_.data(), n);
      return line_.data();
    }
    default: {
      const uint32_t* in = picture + static_cast<std::size_t>(first) * picture_width;
      for (std::size_t x = 0; x < picture_width; ++x) {
        blended_[x] = weighted(in + x, picture_width, weights, rows_.count[r]);
      }
      build_line(blended_.data(), line_.data());
      return line_.data();
    }
  }
}

void PictureScaler::note_written(int row) {
  if (!written_.empty() && written_.back().y + written_.back().height == row) {
    ++written_.back().height;
  } else {
    written_.push_back({row, 1});
  }
}

const std::vector<RowSpan>& PictureScaler::draw(std::span<const uint32_t> picture,
                                                uint32_t* area, std::size_t pitch,
                                                PictureRect rect) {
  return draw(picture, {}, area, pitch, rect);
}

const std::vector<RowSpan>& PictureScaler::draw(std::span<const uint32_t> picture,
                                                std::span<const uint64_t> versions,
                                                uint32_t* area, std::size_t pitch,
                                                PictureRect rect) {
  written_.clear();
  if (rect.width <= 0 || rect.height <= 0 || picture.size() < picture_pixels) return written_;
  if (rect.width != width_ || columns_.first.empty()) update_columns(rect.width);
  if (rect.height != height_ || rows_.first.empty()) update_rows(rect.height);
  for (BuiltLine& b : built_) b.line = -1;
  const bool by_versions = versions.size() >= picture_height;
  const bool all = !drawn_ || rect != drawn_rect_ || by_versions != drawn_by_versions_;
  changed_.assign(picture_height, 1);
  if (by_versions) {
    drawn_picture_.clear();
    if (drawn_versions_.size() != picture_height) drawn_versions_.assign(picture_height, 0);
    for (std::size_t sy = 0; sy < picture_height; ++sy) {
      if (!all && versions[sy] != 0 && versions[sy] == drawn_versions_[sy]) changed_[sy] = 0;
      drawn_versions_[sy] = versions[sy];
    }
  } else {
    drawn_versions_.clear();
    if (drawn_picture_.size() != picture_pixels) drawn_picture_.assign(picture_pixels, 0);
    constexpr std::size_t line_bytes = picture_width * sizeof(uint32_t);
    for (std::size_t sy = 0; sy < picture_height; ++sy) {
      const uint32_t* in = picture.data() + sy * picture_width;
      uint32_t* last = drawn_picture_.data() + sy * picture_width;
      if (!all && std::memcmp(in, last, line_bytes) == 0) {
        changed_[sy] = 0;
      } else {
        std::memcpy(last, in, line_bytes);
      }
    }
  }
  drawn_by_versions_ = by_versions;
  const auto width = static_cast<std::size_t>(rect.width);
  // A picture that fits in the cache with room to spare is stored as usual: whoever reads it
  // next (the X server) finds it there. A larger one would only push everything else out.
  const bool stream =
      width * static_cast<std::size_t>(rect.height) * sizeof(uint32_t) > stream_above;
  for (int y = 0; y < rect.height; ++y) {
    const auto r = static_cast<std::size_t>(y);
    const auto changed = changed_.begin() + rows_.first[r];
    if (std::find(changed, changed + rows_.count[r], 1) == changed + rows_.count[r]) continue;
    uint32_t* row = area + static_cast<std::size_t>(rect.y + y) * pitch + rect.x;
    if (stream && rows_.count[r] == 2) {
      // A blend of two built lines goes straight to the area.
      const int first = rows_.first[r];
      const uint32_t* a = built(picture.data(), first);
      const uint32_t* b = built(picture.data(), first + 1);
      kernels_->blend_lines_streamed(a, b, weight_in_128ths(rows_.weights[rows_.at[r]]), row, width);
      note_written(rect.y + y);
      continue;
    }
    const uint32_t* line = row_pixels(picture.data(), y);
    if (stream) {
      stream_row(row, line, width);
    } else {
      std::memcpy(row, line, width * sizeof(uint32_t));
    }
    note_written(rect.y + y);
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
