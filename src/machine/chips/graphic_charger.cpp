#include "machine/chips/graphic_charger.h"

#include <bit>
#include <cstring>
#include <type_traits>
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

// Read-modify-write of a word: the general merge, and its two short forms, tile all ones (set
// the data's bits) and tile all zero (clear them). Same results, fewer operations.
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

// value8 is one byte in all eight (every_byte).
void fill_row(uint8_t* dst, uint64_t value8, std::size_t n) {
  std::memset(dst, static_cast<uint8_t>(value8), n);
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

// A row of a fixed width of 1 to 16 bytes as one word, or as two words of the same size where
// the second ends at the row's end and may overlap the first. Every plane word of a row is
// loaded before either is stored, and a merge gives each byte a value of the old byte and the
// data byte alone, so an overlapped byte is stored twice with the same value. No load reaches
// past the row, and none reads what a store just left half-written (no store-forwarding stall).
template <std::size_t Width>
constexpr std::size_t word_bytes = Width >= 8   ? 8
                                   : Width >= 4 ? 4
                                   : Width >= 2 ? 2
                                                : 1;
template <std::size_t Width>
constexpr bool two_words = Width != word_bytes<Width>;
template <std::size_t Width>
constexpr bool overlap_form = Width >= 1 && Width <= 16;

template <std::size_t B>
inline uint64_t load_word(const uint8_t* p) {
  if constexpr (B == 8) {
    return load64(p);
  } else if constexpr (B == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (B == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return *p;
  }
}

template <std::size_t B>
inline void store_word(uint8_t* p, uint64_t v) {
  if constexpr (B == 8) {
    store64(p, v);
  } else if constexpr (B == 4) {
    const auto w = static_cast<uint32_t>(v);
    std::memcpy(p, &w, 4);
  } else if constexpr (B == 2) {
    const auto w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else {
    *p = static_cast<uint8_t>(v);
  }
}

// One row of Width bytes merged into every plane in the overlap form.
template <typename Op, std::size_t Width, typename Planes, std::size_t... K>
inline void merge_row_words(const Planes& plane, const uint64_t* tile, std::size_t at,
                            const uint8_t* src, std::index_sequence<K...>) {
  constexpr std::size_t B = word_bytes<Width>;
  constexpr std::size_t second = Width - B;
  const uint64_t d0 = load_word<B>(src);
  if constexpr (two_words<Width>) {
    const uint64_t d1 = load_word<B>(src + second);
    (
        (void)[&] {
          const uint64_t p0 = load_word<B>(plane(K, at));
          const uint64_t p1 = load_word<B>(plane(K, at + second));
          store_word<B>(plane(K, at), Op::apply(p0, tile[K], d0));
          store_word<B>(plane(K, at + second), Op::apply(p1, tile[K], d1));
        }(),
        ...);
  } else {
    ((store_word<B>(plane(K, at), Op::apply(load_word<B>(plane(K, at)), tile[K], d0))), ...);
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
// after them for this). Width is the row's width when fixed at compile time (see by_width), 0 for
// any other; Tail is the width's last 0-7.
template <typename Op, int N, std::size_t Width, std::size_t Tail, typename Planes>
void merge_rows(const Planes& plane, const std::array<uint64_t, 4>& tiles, const uint8_t* src,
                std::size_t width, std::size_t rows, std::size_t src_stride,
                std::size_t dst_stride) {
  constexpr auto each_plane = std::make_index_sequence<N>{};
  uint64_t tile[N];
  for (int k = 0; k < N; ++k) tile[k] = tiles[static_cast<std::size_t>(k)];
  if constexpr (overlap_form<Width>) {
    for (std::size_t at = 0; rows != 0; --rows, src += src_stride, at += dst_stride) {
      merge_row_words<Op, Width>(plane, tile, at, src, each_plane);
    }
    return;
  }
  const std::size_t whole = (Width != 0 ? Width : width) - Tail;
  for (std::size_t at = 0; rows != 0; --rows, src += src_stride, at += dst_stride) {
    for (std::size_t i = 0; i < whole; i += 8) {
      merge_planes<Op>(plane, tile, at + i, load64(src + i), each_plane);
    }
    if constexpr (Tail != 0) {
      merge_planes<Op>(plane, tile, at + whole, load_partial<Tail>(src + whole), each_plane);
    }
  }
}

// Calls fn.operator()<Width, Tail>() for the width: fixed at compile time up to 16 bytes (one
// or two words a row, so that the row loops unroll), else by its tail alone.
template <typename Fn, std::size_t... W>
void by_width(std::size_t width, Fn&& fn, std::index_sequence<W...>) {
  const bool fixed =
      ((width == W + 1 ? (fn.template operator()<W + 1, (W + 1) % 8>(), true) : false) || ...);
  if (fixed) return;
  switch (width & 7) {
    case 0: fn.template operator()<0, 0>(); break;
    case 1: fn.template operator()<0, 1>(); break;
    case 2: fn.template operator()<0, 2>(); break;
    case 3: fn.template operator()<0, 3>(); break;
    case 4: fn.template operator()<0, 4>(); break;
    case 5: fn.template operator()<0, 5>(); break;
    case 6: fn.template operator()<0, 6>(); break;
    default: fn.template operator()<0, 7>(); break;
  }
}

template <typename Fn>
void by_width(std::size_t width, Fn&& fn) {
  by_width(width, std::forward<Fn>(fn), std::make_index_sequence<16>{});
}

template <typename Op, int N, typename Planes>
void merge_rows(const Planes& plane, const std::array<uint64_t, 4>& tiles, const uint8_t* src,
                std::size_t width, std::size_t rows, std::size_t src_stride,
                std::size_t dst_stride) {
  by_width(width, [&]<std::size_t Width, std::size_t Tail>() {
    merge_rows<Op, N, Width, Tail>(plane, tiles, src, width, rows, src_stride, dst_stride);
  });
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

// The word that a row of Width bytes (3, 5-7, 9-15) fits in: 4, 8 or 16 bytes.
using Bytes16 = uint64_t __attribute__((vector_size(16)));
template <std::size_t Width>
using WideWord = std::conditional_t<Width <= 4, uint32_t, std::conditional_t<Width <= 8, uint64_t, Bytes16>>;

template <typename Word>
inline Word load_wide(const uint8_t* p) {
  Word v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename Word>
inline void store_wide(uint8_t* p, Word v) {
  std::memcpy(p, &v, sizeof v);
}

// The first Width bytes of a word FFh, the rest 00h.
template <typename Word, std::size_t Width>
inline Word row_bytes() {
  uint8_t bytes[sizeof(Word)] = {};
  std::memset(bytes, 0xFF, Width);
  return load_wide<Word>(bytes);
}

// A group of passes done at once: each of the four planes gets (plane & ~clear) | set[k], the
// sources src_stride a row. Everything is taken by value and kept in locals, so that every address
// of the loop stays in a register: a store to a plane could alias anything reached through a
// reference, and the compiler would load it again after each.
template <std::size_t Width, std::size_t Tail, typename Planes>
void fold_rows(const Planes plane, const uint8_t* mask, const std::array<const uint8_t*, 4> colour,
               std::size_t src_stride, std::size_t width, std::size_t rows,
               std::size_t dst_stride) {
  const uint8_t* const c0 = colour[0];
  const uint8_t* const c1 = colour[1];
  const uint8_t* const c2 = colour[2];
  const uint8_t* const c3 = colour[3];
  if constexpr (overlap_form<Width>) {
    constexpr std::size_t B = word_bytes<Width>;
    constexpr std::size_t second = Width - B;
    std::size_t at = 0, from = 0;
    if constexpr (two_words<Width>) {
      // While a whole wide word of every source lies within the sources' span, a row is one
      // wide word, its bytes past the row cleared in the data so that the planes keep theirs
      // there. The rows after take two words.
      using Word = WideWord<Width>;
      constexpr std::size_t W = sizeof(Word);
      const Word in_row = row_bytes<Word, Width>();
      const std::size_t span = (rows - 1) * src_stride + Width;
      std::size_t wide = span < W || src_stride == 0 ? 0 : (span - W) / src_stride + 1;
      if (wide > rows) wide = rows;
      rows -= wide;
      // Two rows a round: the loop's own counting is a good share of a short row's work.
#pragma GCC unroll 2
      for (; wide != 0; --wide, at += dst_stride, from += src_stride) {
        const Word keep = ~(load_wide<Word>(mask + from) & in_row);
        const auto one = [&](std::size_t k, const uint8_t* c) {
          uint8_t* p = plane(k, at);
          store_wide(p, (load_wide<Word>(p) & keep) | (load_wide<Word>(c) & in_row));
        };
        one(0, c0 + from);
        one(1, c1 + from);
        one(2, c2 + from);
        one(3, c3 + from);
      }
    }
    for (; rows != 0; --rows, at += dst_stride, from += src_stride) {
      const uint64_t keep0 = ~load_word<B>(mask + from);
      const uint64_t keep1 = two_words<Width> ? ~load_word<B>(mask + from + second) : 0;
      const auto one = [&](std::size_t k, const uint8_t* c) {
        uint8_t* p = plane(k, at);
        const uint64_t p0 = load_word<B>(p);
        if constexpr (two_words<Width>) {
          const uint64_t p1 = load_word<B>(p + second);
          store_word<B>(p, (p0 & keep0) | load_word<B>(c));
          store_word<B>(p + second, (p1 & keep1) | load_word<B>(c + second));
        } else {
          store_word<B>(p, (p0 & keep0) | load_word<B>(c));
        }
      };
      one(0, c0 + from);
      one(1, c1 + from);
      one(2, c2 + from);
      one(3, c3 + from);
    }
    return;
  }
  // Whole words, then the last partial one merged whole with its data bytes past the row at
  // 00h, as in merge_rows.
  const std::size_t whole = (Width != 0 ? Width : width) - Tail;
  for (std::size_t at = 0, from = 0; rows != 0; --rows, at += dst_stride, from += src_stride) {
    const auto word = [&](std::size_t i, const auto load) {
      const uint64_t keep = ~load(mask + from + i);
      const auto one = [&](std::size_t k, const uint8_t* c) {
        uint8_t* p = plane(k, at + i);
        store64(p, (load64(p) & keep) | load(c + from + i));
      };
      one(0, c0);
      one(1, c1);
      one(2, c2);
      one(3, c3);
    };
    for (std::size_t i = 0; i < whole; i += 8) word(i, load64);
    if constexpr (Tail != 0) word(whole, load_partial<Tail>);
  }
}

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

// The planes that a mode enables, for each of the sixteen combinations of its low four bits.
struct PlaneList {
  int count = 0;
  std::array<uint8_t, 4> plane{};
};

constexpr std::array<PlaneList, 16> make_plane_lists() {
  std::array<PlaneList, 16> lists{};
  for (unsigned bits = 0; bits < 16; ++bits) {
    for (uint8_t k = 0; k < 4; ++k) {
      if (((bits >> k) & 1) == 0)
        lists[bits].plane[static_cast<std::size_t>(lists[bits].count++)] = k;
    }
  }
  return lists;
}

constexpr std::array<PlaneList, 16> plane_lists = make_plane_lists();

const PlaneList& enabled_planes(uint8_t mode) { return plane_lists[mode & 0x0F]; }

// Calls fn.operator()<N>(plane pointers, tiles) for the N enabled planes, N known at compile
// time so that the row loops unroll over the planes.
template <typename Fn>
void with_enabled_planes(const PlaneSet& planes, const PlaneList& e,
                         const std::array<uint64_t, 4>& tiles8, std::size_t offset, Fn&& fn) {
  std::array<uint64_t, 4> tiles{};
  for (int k = 0; k < e.count; ++k) {
    tiles[static_cast<std::size_t>(k)] = tiles8[e.plane[static_cast<std::size_t>(k)]];
  }
  auto pointers = [&]<int N>() {
    PlanePointers<N> p{};
    for (int k = 0; k < N; ++k) p.base[k] = planes[e.plane[static_cast<std::size_t>(k)]] + offset;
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

bool tiles_all(const PlaneList& e, const std::array<uint64_t, 4>& tiles8, uint64_t value) {
  for (int k = 0; k < e.count; ++k) {
    if (tiles8[e.plane[static_cast<std::size_t>(k)]] != value) return false;
  }
  return true;
}

}  // namespace

std::array<uint64_t, 4> GraphicCharger::tiles8() const {
  std::array<uint64_t, 4> tiles{};
  for (std::size_t k = 0; k < 4; ++k) tiles[k] = every_byte(registers_.tiles[k]);
  return tiles;
}

uint8_t GraphicCharger::read(const PlaneSet& planes, int window, std::size_t offset) const {
  if (!on() || rmw()) return planes[static_cast<std::size_t>(window)][offset];
  const PlaneList& e = enabled_planes(registers_.mode);
  uint8_t differ = 0;
  for (int k = 0; k < e.count; ++k) {
    const uint8_t p = e.plane[static_cast<std::size_t>(k)];
    differ |= static_cast<uint8_t>(planes[p][offset] ^ registers_.tiles[p]);
  }
  return static_cast<uint8_t>(~differ);
}

void GraphicCharger::write(const PlaneSet& planes, int window, std::size_t offset, uint8_t value) {
  if (!on()) {
    planes[static_cast<std::size_t>(window)][offset] = value;
    return;
  }
  const PlaneList& e = enabled_planes(registers_.mode);
  for (int k = 0; k < e.count; ++k) {
    const uint8_t plane = e.plane[static_cast<std::size_t>(k)];
    uint8_t& p = planes[plane][offset];
    p = rmw() ? merge(p, registers_.tiles[plane], value) : registers_.tiles[plane];
  }
}

void GraphicCharger::read_run(const PlaneSet& planes, int window, std::size_t offset,
                              std::span<uint8_t> out) const {
  const std::size_t n = out.size();
  if (!on() || rmw()) {
    std::memcpy(out.data(), planes[static_cast<std::size_t>(window)] + offset, n);
    return;
  }
  const PlaneList& e = enabled_planes(registers_.mode);
  const std::array<uint64_t, 4> tiles = tiles8();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t differ = 0;
    for (int k = 0; k < e.count; ++k) {
      const uint8_t p = e.plane[static_cast<std::size_t>(k)];
      differ |= load64(planes[p] + offset + i) ^ tiles[p];
    }
    store64(out.data() + i, ~differ);
  }
  for (; i < n; ++i) out[i] = read(planes, window, offset + i);
}

void GraphicCharger::tile_rows(const PlaneSet& planes, std::size_t offset, std::size_t width,
                               std::size_t rows, std::size_t dst_stride) const {
  const PlaneList& e = enabled_planes(registers_.mode);
  const std::array<uint64_t, 4> tiles = tiles8();
  for (int k = 0; k < e.count; ++k) {
    const uint8_t p = e.plane[static_cast<std::size_t>(k)];
    uint8_t* plane = planes[p] + offset;
    for (std::size_t r = 0; r < rows; ++r) fill_row(plane + r * dst_stride, tiles[p], width);
  }
}

void GraphicCharger::write_rows(const PlaneSet& planes, int window, std::size_t offset,
                                const uint8_t* src, std::size_t width, std::size_t rows,
                                std::size_t src_stride, std::size_t dst_stride) {
  const PlaneList& e = enabled_planes(registers_.mode);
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
  const std::array<uint64_t, 4> tiles8 = this->tiles8();
  const bool all_ones = tiles_all(e, tiles8, ~uint64_t{0});
  const bool all_zero = tiles_all(e, tiles8, 0);
  with_enabled_planes(planes, e, tiles8, offset, [&]<int N>(const auto& plane, const auto& tiles) {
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
                               std::size_t dst_stride) {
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
  // A narrow box takes the row forms of write_rows, every row from the same bytes.
  constexpr std::size_t narrow = 16;
  std::array<uint8_t, narrow> row{};
  if (width <= narrow) row.fill(value);
  with_enabled_planes(planes, enabled_planes(registers_.mode), tiles8(), offset,
                      [&]<int N>(const auto& plane, const auto& tiles) {
                        if (width <= narrow) {
                          merge_rows<Merge, N>(plane, tiles, row.data(), width, rows, 0,
                                               dst_stride);
                        } else {
                          merge_fill_rows<N>(plane, tiles, value, width, rows, dst_stride);
                        }
                      });
}

const uint8_t* GraphicCharger::combined(const PassGroup& group, uint8_t which, std::size_t slot) {
  const std::size_t span = (group.rows - 1) * group.src_stride + group.width;
  uint8_t* out = scratch_.data() + slot * span;
  std::memset(out, 0, span);
  for (int p = 0; p < group.passes; ++p) {
    if (((which >> p) & 1) == 0) continue;
    const uint8_t* in = group.src[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < span; ++i) out[i] = static_cast<uint8_t>(out[i] | in[i]);
  }
  return out;
}

// Passes of read-modify-write with tiles 00h or FFh: each clears or sets, in each plane it
// enables, the bits under its data. Over one box whose rows do not overlap, each pass writes each
// byte once, so a plane's passes can be done byte by byte, all of them at once. While no clear
// follows a set, a plane ends as (plane & ~its clears' data) | its sets' data.
void GraphicCharger::finish_passes(PassGroup& group) {
  const PassGroup& g = group;
  const auto passes_of = [](uint32_t bytes, std::size_t k) {
    return static_cast<uint8_t>(bytes >> (8 * k));
  };
  // Each plane has a pass, and the same passes clear each.
  const bool every_plane = zero_bytes(g.clears | g.sets) == 0;
  const bool one_clear = g.clears == 0x01010101u * (g.clears & 0xFF);
  if (every_plane && one_clear && planes_evenly_spaced(g.planes)) {
    // Each plane read and written once.
    const std::size_t span = (g.rows - 1) * g.src_stride + g.width;
    if (zeros_.size() < span) zeros_.resize(span);
    if (scratch_.size() < 5 * span) scratch_.resize(5 * span);
    const auto sources = [&](uint8_t which, std::size_t slot) {
      if (which == 0) return static_cast<const uint8_t*>(zeros_.data());
      if ((which & (which - 1)) == 0) {
        return g.src[static_cast<std::size_t>(std::countr_zero(which))];
      }
      return combined(g, which, slot);
    };
    const uint8_t* clear = sources(passes_of(g.clears, 0), 0);
    const std::array<const uint8_t*, 4> set = {
        sources(passes_of(g.sets, 0), 1), sources(passes_of(g.sets, 1), 2),
        sources(passes_of(g.sets, 2), 3), sources(passes_of(g.sets, 3), 4)};
    by_width(g.width, [&]<std::size_t Width, std::size_t Tail>() {
      fold_rows<Width, Tail>(WholePage{g.planes[0] + g.offset}, clear, set, g.src_stride, g.width,
                             g.rows, g.dst_stride);
    });
  } else {
    // Pass by pass, plane by plane.
    const std::array<uint64_t, 4> unused{};
    for (int p = 0; p < g.passes; ++p) {
      for (std::size_t k = 0; k < 4; ++k) {
        const PlanePointers<1> plane{{g.planes[k] + g.offset}};
        const uint8_t* src = g.src[static_cast<std::size_t>(p)];
        if (((passes_of(g.clears, k) >> p) & 1) != 0) {
          merge_rows<ClearBits, 1>(plane, unused, src, g.width, g.rows, g.src_stride,
                                   g.dst_stride);
        } else if (((passes_of(g.sets, k) >> p) & 1) != 0) {
          merge_rows<SetBits, 1>(plane, unused, src, g.width, g.rows, g.src_stride, g.dst_stride);
        }
      }
    }
  }
  group.passes = 0;
  group.clears = 0;
  group.sets = 0;
  group.set_planes = 0;
}

}  // namespace zav::machine
