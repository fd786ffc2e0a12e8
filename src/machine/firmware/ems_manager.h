// The expanded memory manager (LIM EMS 4.0 on interrupt 67h): 16 KB logical pages under handles.
// Found by its device name "EMMXXXX0" at offset 0Ah of the segment that vector 67h points to.
// Modelled: 40h status, 41h page frame, 42h page counts, 43h allocate, 45h free, 46h version,
// 5700h move and 5701h exchange (with the region checks and an overlap-safe copy), 7001h page
// frame bank (NEC). Any other function answers 84h.
//
// The device header sits at 0200:0000 and vector 67h points at 0200:0012h. The page frame is
// at C000h and no logical page is ever mapped into it (no function 44h), so a move never meets
// a conventional region that overlaps a mapped page, and 7001h remaps nothing.
//
// Move record (5700h/5701h) at DS:SI, 18 bytes:
//   +00 dword length; +04 byte source type (0 conventional, 1 expanded); +05 word handle;
//   +07 word offset; +09 word segment (conventional) or logical page (expanded);
//   +0Bh..+11h the same for the destination.
// The conventional side goes through the machine's memory, so plane windows pass through the
// graphic charger; expanded memory lives here, in host vectors.
// Not modelled: mapping pages into the frame (44h and the 4.0 mapping calls), saving the page
// map, named handles, raw pages; such calls answer 84h and are counted and named.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/bus.h"
#include "machine/memory.h"
#include "machine/unmodelled.h"

namespace zav::machine {

class EmsManager {
 public:
  static constexpr uint16_t header_segment = 0x0200;
  static constexpr uint16_t entry_offset = 0x0012;
  static constexpr uint16_t page_frame_segment = 0xC000;
  static constexpr uint32_t page_size = 0x4000;
  static constexpr uint16_t handle_count = 255;  // handle 0 belongs to the system

  // AH of the calls that are modelled.
  enum Function : uint8_t {
    get_status = 0x40,
    get_page_frame = 0x41,
    get_page_counts = 0x42,
    allocate_pages = 0x43,
    deallocate_pages = 0x45,
    get_version = 0x46,
    move_exchange = 0x57,
    select_bank = 0x70,  // NEC: AL = 01h selects the bank of B000h-BFFFh
  };
  // Status codes in AH.
  enum Status : uint8_t {
    ok = 0x00,
    internal_error = 0x80,
    bad_handle = 0x83,
    bad_function = 0x84,
    no_handle_left = 0x85,
    more_than_total = 0x87,
    more_than_free = 0x88,
    zero_pages = 0x89,
    page_outside_handle = 0x8A,
    bad_subfunction = 0x8F,
    overlap_moved = 0x92,
    region_past_handle = 0x93,
    offset_too_large = 0x95,
    length_too_large = 0x96,
    overlap_not_exchanged = 0x97,
    bad_memory_type = 0x98,
    conventional_wraps = 0xA2,
  };

  EmsManager(Memory& memory, Unmodelled& unmodelled, uint16_t pages);
  void call(Registers& regs);  // INT 67h
  // Test hook: the next move (5700h) fails with this status and moves nothing.
  void fail_next_move(uint8_t status) { fail_next_move_ = status; }
  // Test hook: allocations (43h) are refused with this status; 0 = normal again.
  void refuse_allocations(uint8_t status) { refuse_allocations_ = status; }
  uint16_t total_pages() const { return total_pages_; }
  uint16_t free_pages() const;
  int handles_in_use() const;
  // A handle's bytes, for tests (empty when the handle is not allocated).
  std::vector<uint8_t> handle_bytes(uint16_t handle) const;
  // The bank last chosen with 7001h (0 graphics, 1 page frame).
  uint8_t frame_bank() const { return frame_bank_; }

 private:
  struct Handle {
    bool used = false;
    std::vector<uint8_t> bytes;  // pages * 16 KB
  };
  struct Region {
    uint8_t type;  // 0 conventional, 1 expanded
    uint16_t handle;
    uint16_t offset;
    uint16_t segment;  // or logical page
    uint32_t start;    // linear address, or byte offset within the handle
  };
  struct MoveRecord {
    uint32_t length;
    Region source;
    Region dest;
  };

  void allocate(Registers& regs);
  void deallocate(Registers& regs);
  void move_or_exchange(Registers& regs);
  void select_frame_bank(Registers& regs);
  bool read_record(const Registers& regs, MoveRecord& record);
  uint8_t check_region(Region& region, uint32_t length) const;
  void read_conventional(uint32_t linear, std::span<uint8_t> out);
  void write_conventional(uint32_t linear, std::span<const uint8_t> data);
  void read_region(const Region& region, std::span<uint8_t> out);
  void write_region(const Region& region, std::span<const uint8_t> data);

  Memory& memory_;
  Unmodelled& unmodelled_;
  uint16_t total_pages_;
  std::vector<Handle> handles_;
  uint8_t fail_next_move_ = 0;
  uint8_t refuse_allocations_ = 0;
  uint8_t frame_bank_ = 0;
};

}  // namespace zav::machine
