#include "machine/graphic_charger.h"

#include <bit>
#include <cstring>
#include <utility>

namespace zav::machine {
namespace {

constexpr uint64_t every_byte(uint8_t v) { return 0x0101010101010101ull * v; }

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

inline uint8_t merge(uint8_t old, uint8_t tile, uint8_t data) {
  return static_cast<uint8_t>((old & ~data) | (tile & data));
}

// Read-modify-write of a word: the general merge, and the two forms that pattern drawing is
// made of, the colour passes (one plane, tile all ones: set the data's bits) and the mask pass
// (tiles all zero: clear them). Same results, fewer operations in the hot loops.
struct Merge {
  static uint64_t apply(uint64_t old, uint64_t tile, uint64_t data) {
    return (old & ~data) | (tile & data);
  }
};
struct SetBits {
  static uint64_t apply(uint64_t old, uint64_t, uint64_t data) { return old | data; }
};
struct ClearBits {
  static uint64_t apply(uint64_t old, uint64_t, uint64_t data) { return old & ~data; }
};

void copy_row(uint8_t* dst, const uint8_t* src, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) store64(dst + i, load64(src + i));
  for (; i < n; ++i) dst[i] = src[i];
}

void fill_row(uint8_t* dst, uint64_t value8, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) store64(dst + i, value8);
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(value8);
}

// The first Tail (0-7) bytes at p as a word, the rest 00h; reads nothing past p + Tail. Built
// from fixed-size loads and shifts rather than through a buffer in memory, which would stall the
// load that follows the small stores.
template <std::size_t Tail>
inline uint64_t load_partial(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v = 0;
    constexpr std::size_t after_four = (Tail & 4) != 0 ? 4 : 0;
    constexpr std::size_t after_two = after_four + ((Tail & 2) != 0 ? 2 : 0);
    if constexpr ((Tail & 4) != 0) {
      uint32_t w;
      std::memcpy(&w, p, 4);
      v = w;
    }
    if constexpr ((Tail & 2) != 0) {
      uint16_t w;
      std::memcpy(&w, p + after_four, 2);
      v |= static_cast<uint64_t>(w) << (8 * after_four);
    }
    if constexpr ((Tail & 1) != 0) v |= static_cast<uint64_t>(p[after_two]) << (8 * after_two);
    return v;
  } else {
    uint8_t bytes[8] = {};
    std::memcpy(bytes, p, Tail);
    return load64(bytes);
  }
}

// One data word merged into the same place of every plane, written out plane by plane (a loop
// here gets vectorised badly, two planes to a register).
template <typename Op, typename Planes, std::size_t... K>
inline void merge_planes(const Planes& plane, const uint64_t* tile, std::size_t at, uint64_t data,
                         std::index_sequence<K...>) {
  ((store64(plane(K, at), Op::apply(load64(plane(K, at)), tile[K], data))), ...);
}

// Read-modify-write of a box into N enabled planes, row by row: each source word is loaded
// once and merged into every plane. A row's last partial word is merged whole, with its data
// bytes past the row at 00h, which leaves those plane bytes as they are (the planes have slack
// after them for this).
template <typename Op, int N, std::size_t Tail, typename Planes>
void merge_rows(const Planes& plane, const std::array<uint64_t, 4>& tiles, const uint8_t* src,
                std::size_t width, std::size_t rows, std::size_t src_stride,
                std::size_t dst_stride) {
  constexpr auto each_plane = std::make_index_sequence<N>{};
  uint64_t tile[N];
  for (int k = 0; k < N; ++k) tile[k] = tiles[static_cast<std::size_t>(k)];
  const std::size_t whole = width - Tail;
  for (std::size_t at = 0; rows != 0; --rows, src += src_stride, at += dst_stride) {
    for (std::size_t i = 0; i < whole; i += 8) {
      merge_planes<Op>(plane, tile, at + i, load64(src + i), each_plane);
    }
    if constexpr (Tail != 0) {
      merge_planes<Op>(plane, tile, at + whole, load_partial<Tail>(src + whole), each_plane);
    }
  }
}

// The row loop for the row's tail length, which then costs no tests inside the loop.
template <typename Op, int N, typename Planes>
void merge_rows(const Planes& plane, const std::array<uint64_t, 4>& tiles, const uint8_t* src,
                std::size_t width, std::size_t rows, std::size_t src_stride,
                std::size_t dst_stride) {
  switch (width & 7) {
    case 0: merge_rows<Op, N, 0>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    case 1: merge_rows<Op, N, 1>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    case 2: merge_rows<Op, N, 2>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    case 3: merge_rows<Op, N, 3>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    case 4: merge_rows<Op, N, 4>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    case 5: merge_rows<Op, N, 5>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    case 6: merge_rows<Op, N, 6>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
    default: merge_rows<Op, N, 7>(plane, tiles, src, width, rows, src_stride, dst_stride); break;
  }
}

// Plane pointers held one by one.
template <int N>
struct PlanePointers {
  uint8_t* base[N];
  uint8_t* operator()(std::size_t k, std::size_t at) const { return base[k] + at; }
};

// All four planes of a page, a fixed distance apart: one pointer and constant displacements,
// which leaves registers for the rest of the loop.
struct WholePage {
  uint8_t* base;
  uint8_t* operator()(std::size_t k, std::size_t at) const {
    return base + k * GraphicsVram::plane_stride + at;
  }
};

// Read-modify-write of one byte value over a box, row by row, in the same way.
template <int N, typename Planes>
void merge_fill_rows(const Planes& plane, const std::array<uint64_t, 4>& tiles, uint8_t value,
                     std::size_t width, std::size_t rows, std::size_t dst_stride) {
  constexpr auto each_plane = std::make_index_sequence<N>{};
  uint64_t tile[N];
  for (int k = 0; k < N; ++k) tile[k] = tiles[static_cast<std::size_t>(k)];
  const uint64_t data = every_byte(value);
  const std::size_t tail = width & 7;
  const std::size_t whole = width - tail;
  uint64_t tail_data = 0;
  std::memcpy(&tail_data, &data, tail);  // the first `tail` bytes in memory order
  for (std::size_t at = 0; rows != 0; --rows, at += dst_stride) {
    for (std::size_t i = 0; i < whole; i += 8) {
      merge_planes<Merge>(plane, tile, at + i, data, each_plane);
    }
    if (tail != 0) merge_planes<Merge>(plane, tile, at + whole, tail_data, each_plane);
  }
}

bool planes_evenly_spaced(const PlaneSet& planes) {
  for (std::size_t k = 1; k < 4; ++k) {
    if (planes[k] != planes[0] + k * GraphicsVram::plane_stride) return false;
  }
  return true;
}

// Calls fn.operator()<N>(plane pointers, tiles) for the N enabled planes, N known at compile
// time so that the row loops unroll over the planes.
template <typename Enabled, typename Fn>
void with_enabled_planes(const PlaneSet& planes, const Enabled& e, std::size_t offset, Fn&& fn) {
  std::array<uint64_t, 4> tiles{};
  for (int k = 0; k < e.count; ++k) {
    tiles[static_cast<std::size_t>(k)] = e.target[static_cast<std::size_t>(k)].tiles8;
  }
  auto pointers = [&]<int N>() {
    PlanePointers<N> p{};
    for (int k = 0; k < N; ++k) {
      p.base[k] = planes[e.target[static_cast<std::size_t>(k)].plane] + offset;
    }
    return p;
  };
  switch (e.count) {
    case 1: fn.template operator()<1>(pointers.template operator()<1>(), tiles); break;
    case 2: fn.template operator()<2>(pointers.template operator()<2>(), tiles); break;
    case 3: fn.template operator()<3>(pointers.template operator()<3>(), tiles); break;
    case 4:
      if (planes_evenly_spaced(planes)) {
        fn.template operator()<4>(WholePage{planes[0] + offset}, tiles);
      } else {
        fn.template operator()<4>(pointers.template operator()<4>(), tiles);
      }
      break;
    default: break;  // every plane left out: nothing changes
  }
}

}  // namespace

void GraphicCharger::write_mode(uint8_t mode) {
  registers_.mode = mode;
  registers_.tile_index = 0;
  stale_ = true;
}

void GraphicCharger::write_tile(uint8_t tile) {
  registers_.tiles[registers_.tile_index] = tile;
  registers_.tile_index = static_cast<uint8_t>((registers_.tile_index + 1) & 3);
  stale_ = true;
}

void GraphicCharger::update_enabled() const {
  stale_ = false;
  enabled_ = {};
  for (uint8_t k = 0; k < 4; ++k) {
    if (!plane_enabled(k)) continue;
    const uint8_t tile = registers_.tiles[k];
    enabled_.target[static_cast<std::size_t>(enabled_.count++)] = {k, tile, every_byte(tile)};
    enabled_.tiles_all_ones = enabled_.tiles_all_ones && tile == 0xFF;
    enabled_.tiles_all_zero = enabled_.tiles_all_zero && tile == 0x00;
  }
}

uint8_t GraphicCharger::read(const PlaneSet& planes, int window, std::size_t offset) const {
  refresh();
  if (!on() || rmw()) return planes[static_cast<std::size_t>(window)][offset];
  uint8_t differ = 0;
  for (int k = 0; k < enabled_.count; ++k) {
    const Target& t = enabled_.target[static_cast<std::size_t>(k)];
    differ |= static_cast<uint8_t>(planes[t.plane][offset] ^ t.tile);
  }
  return static_cast<uint8_t>(~differ);
}

void GraphicCharger::write(const PlaneSet& planes, int window, std::size_t offset,
                           uint8_t value) const {
  refresh();
  if (!on()) {
    planes[static_cast<std::size_t>(window)][offset] = value;
    return;
  }
  for (int k = 0; k < enabled_.count; ++k) {
    const Target& t = enabled_.target[static_cast<std::size_t>(k)];
    uint8_t& p = planes[t.plane][offset];
    p = rmw() ? merge(p, t.tile, value) : t.tile;
  }
}

void GraphicCharger::read_run(const PlaneSet& planes, int window, std::size_t offset,
                              std::span<uint8_t> out) const {
  refresh();
  const std::size_t n = out.size();
  if (!on() || rmw()) {
    std::memcpy(out.data(), planes[static_cast<std::size_t>(window)] + offset, n);
    return;
  }
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t differ = 0;
    for (int k = 0; k < enabled_.count; ++k) {
      const Target& t = enabled_.target[static_cast<std::size_t>(k)];
      differ |= load64(planes[t.plane] + offset + i) ^ t.tiles8;
    }
    store64(out.data() + i, ~differ);
  }
  for (; i < n; ++i) out[i] = read(planes, window, offset + i);
}

void GraphicCharger::tile_rows(const PlaneSet& planes, std::size_t offset, std::size_t width,
                               std::size_t rows, std::size_t dst_stride) const {
  refresh();
  for (int k = 0; k < enabled_.count; ++k) {
    const Target& t = enabled_.target[static_cast<std::size_t>(k)];
    uint8_t* plane = planes[t.plane] + offset;
    for (std::size_t r = 0; r < rows; ++r) fill_row(plane + r * dst_stride, t.tiles8, width);
  }
}

void GraphicCharger::write_rows(const PlaneSet& planes, int window, std::size_t offset,
                                const uint8_t* src, std::size_t width, std::size_t rows,
                                std::size_t src_stride, std::size_t dst_stride) const {
  refresh();
  if (!on()) {
    uint8_t* plane = planes[static_cast<std::size_t>(window)] + offset;
    for (std::size_t r = 0; r < rows; ++r) {
      copy_row(plane + r * dst_stride, src + r * src_stride, width);
    }
    return;
  }
  if (!rmw()) {
    // Tile write: the data does not matter, only which bytes are written.
    tile_rows(planes, offset, width, rows, dst_stride);
    return;
  }
  const bool all_ones = enabled_.tiles_all_ones;
  const bool all_zero = enabled_.tiles_all_zero;
  with_enabled_planes(planes, enabled_, offset, [&]<int N>(const auto& plane, const auto& tiles) {
    if (N == 1 && all_ones) {
      merge_rows<SetBits, N>(plane, tiles, src, width, rows, src_stride, dst_stride);
    } else if (N == 4 && all_zero) {
      merge_rows<ClearBits, N>(plane, tiles, src, width, rows, src_stride, dst_stride);
    } else {
      merge_rows<Merge, N>(plane, tiles, src, width, rows, src_stride, dst_stride);
    }
  });
}

void GraphicCharger::fill_rows(const PlaneSet& planes, int window, std::size_t offset,
                               uint8_t value, std::size_t width, std::size_t rows,
                               std::size_t dst_stride) const {
  refresh();
  if (!on()) {
    uint8_t* plane = planes[static_cast<std::size_t>(window)] + offset;
    const uint64_t value8 = every_byte(value);
    for (std::size_t r = 0; r < rows; ++r) fill_row(plane + r * dst_stride, value8, width);
    return;
  }
  if (!rmw()) {
    // Tile write: the data does not matter, only which bytes are written.
    tile_rows(planes, offset, width, rows, dst_stride);
    return;
  }
  with_enabled_planes(planes, enabled_, offset, [&]<int N>(const auto& plane, const auto& tiles) {
    merge_fill_rows<N>(plane, tiles, value, width, rows, dst_stride);
  });
}

}  // namespace zav::machine
