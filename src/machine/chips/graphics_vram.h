// Graphics video memory: two pages of four bit planes (blue, red, green, intensity), 32 KB each,
// of which 32,000 bytes (400 lines of 80 bytes) are on screen. Port A4h picks the page on show,
// port A6h the page that the plane windows reach; only bit 0 of each counts, and both take effect
// at once.
//
// Each plane buffer is followed by slack bytes that no address reaches, so that the fast paths
// may load and store whole 64-bit words up to the last byte of a plane. There is more slack than
// that needs: it puts the planes at different places within a 4 KB page, so that the processor
// does not take a store to one plane for a store to the same offset of another and stall the
// loads that follow (planes exactly 32 KB apart run several times slower).
// Not modelled: the 200-line and 256-colour modes, and the extended (E000h) plane in 8-colour
// mode (the address space leaves it undecoded there).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zav::machine {

// The four planes of one page, in the order blue, red, green, intensity.
using PlaneSet = std::array<uint8_t*, 4>;

struct PageRegisters {
  uint8_t display_page = 0;  // port A4h bit 0
  uint8_t access_page = 0;   // port A6h bit 0
};

class GraphicsVram {
 public:
  static constexpr std::size_t plane_size = 0x8000;
  static constexpr std::size_t slack = 0x840;  // half a 4 KB page and a cache line
  static constexpr int pages = 2;
  static constexpr int planes = 4;
  static constexpr std::size_t screen_bytes = 32'000;  // on screen, per plane
  static constexpr std::size_t plane_stride = plane_size + slack;  // plane k + 1 - plane k

  GraphicsVram() : storage_(pages * planes * plane_stride, 0) {
    for (int page = 0; page < pages; ++page) {
      for (int k = 0; k < planes; ++k) {
        page_planes_[static_cast<std::size_t>(page)][static_cast<std::size_t>(k)] = plane(page, k);
      }
    }
  }
  GraphicsVram(const GraphicsVram&) = delete;
  GraphicsVram& operator=(const GraphicsVram&) = delete;

  uint8_t* plane(int page, int plane) { return storage_.data() + start_of(page, plane); }
  const uint8_t* plane(int page, int plane) const {
    return storage_.data() + start_of(page, plane);
  }
  const PlaneSet& access_planes() const { return page_planes_[registers_.access_page]; }
  // The same planes, for a write through the windows: the write is counted against the page,
  // so that the host can tell whether the page on show changed since it last looked.
  const PlaneSet& planes_for_write() {
    ++writes_[registers_.access_page];
    return page_planes_[registers_.access_page];
  }
  // Writes through the windows to a page so far (any count: only a change means anything).
  uint64_t writes(int page) const { return writes_[static_cast<std::size_t>(page & 1)]; }

  const PageRegisters& registers() const { return registers_; }
  int display_page() const { return registers_.display_page; }
  int access_page() const { return registers_.access_page; }
  void set_display_page(int page) { registers_.display_page = static_cast<uint8_t>(page & 1); }
  void set_access_page(int page) { registers_.access_page = static_cast<uint8_t>(page & 1); }

 private:
  static std::size_t start_of(int page, int plane) {
    return (static_cast<std::size_t>(page & 1) * planes + static_cast<std::size_t>(plane & 3)) *
           plane_stride;
  }
  std::vector<uint8_t> storage_;
  std::array<PlaneSet, pages> page_planes_{};
  std::array<uint64_t, pages> writes_{};
  PageRegisters registers_;
};

}  // namespace zav::machine
