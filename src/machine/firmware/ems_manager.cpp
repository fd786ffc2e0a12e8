/*
 * Answers expanded memory calls: `call` picks a handler by AH, and the handler takes its arguments
 * from the registers and puts a status back in AH. The pages of a handle are one contiguous byte
 * vector, and the count of free pages is derived from the sizes of those vectors. A move or
 * exchange reads its record from the machine's memory, checks both regions, which also fills in
 * their start positions, and only then copies through host buffers.
 */
#include "machine/firmware/ems_manager.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zav::machine {
namespace {

constexpr uint8_t vector_number = 0x67;
constexpr uint8_t version_4_0 = 0x40;
constexpr uint32_t max_length = 0x100000;  // a region may be up to 1 MB long
constexpr uint32_t memory_top = 0x100000;
constexpr uint16_t max_offset = 0x3FFF;
constexpr std::size_t record_size = 18;
constexpr uint8_t conventional = 0;
constexpr uint8_t expanded = 1;
constexpr uint8_t subfunction_move = 0x00;
constexpr uint8_t subfunction_exchange = 0x01;
// With a start offset of at most 15, a chunk ends by offset 800Fh, so one access never wraps
// within its segment.
constexpr uint32_t conventional_chunk = 0x8000;  // the most one block access moves at once

uint16_t word_at(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Ranges are half open, so neighbours that only touch do not overlap: starts 0 and 100h with
// length 100h give false, starts 0 and FFh give true.
bool ranges_overlap(uint32_t a, uint32_t b, uint32_t length) {
  return length != 0 && a < b + length && b < a + length;
}

}  // namespace

EmsManager::EmsManager(Memory& memory, Unmodelled& unmodelled, uint16_t pages)
    : memory_(memory), unmodelled_(unmodelled), total_pages_(pages), handles_(handle_count) {
  // Device header: no next driver, a character device with IOCTL, strategy and interrupt
  // routines that return at once, the name; the interrupt 67h entry behind it.
  constexpr std::array<uint8_t, 0x14> header{
      0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0x13, 0x00, 0x13, 0x00,
      'E',  'M',  'M',  'X',  'X',  'X',  'X',  '0',  0xCF, 0xCB};
  memory_.write_block(header_segment, 0, header);
  // Each vector takes four bytes, offset first: 67h * 4 = 19Ch holds the offset and 19Eh the
  // segment. The entry offset 12h must stay the second to last byte of the header above.
  memory_.write16(0, vector_number * 4, entry_offset);
  memory_.write16(0, vector_number * 4 + 2, header_segment);
  handles_[0].used = true;  // the system's handle, with no pages
}

// The checks in `allocate` keep the sum within `total_pages_`, so the subtraction cannot wrap.
uint16_t EmsManager::free_pages() const {
  std::size_t used = 0;
  for (const Handle& h : handles_) used += h.bytes.size() / page_size;
  return static_cast<uint16_t>(total_pages_ - used);
}

int EmsManager::handles_in_use() const {
  return static_cast<int>(std::count_if(handles_.begin() + 1, handles_.end(),
                                        [](const Handle& h) { return h.used; }));
}

std::vector<uint8_t> EmsManager::handle_bytes(uint16_t handle) const {
  if (handle == 0 || handle >= handles_.size() || !handles_[handle].used) return {};
  return handles_[handle].bytes;
}

void EmsManager::call(Registers& regs) {
  switch (regs.ah()) {
    case get_status: regs.set_ah(ok); return;
    case get_page_frame:
      regs.bx = page_frame_segment;
      regs.set_ah(ok);
      return;
    case get_page_counts:
      regs.bx = free_pages();
      regs.dx = total_pages_;
      regs.set_ah(ok);
      return;
    case allocate_pages: allocate(regs); return;
    case deallocate_pages: deallocate(regs); return;
    case get_version:
      regs.set_al(version_4_0);
      regs.set_ah(ok);
      return;
    case move_exchange: move_or_exchange(regs); return;
    case select_bank: select_frame_bank(regs); return;
    default:
      unmodelled_.note(Gap::call(vector_number, regs.ah()));
      regs.set_ah(bad_function);
      return;
  }
}

// The order of the tests decides the status. With 16 pages in total and 4 free, a request for 20
// gives 87h and one for 10 gives 88h. The test hook comes before them all and stays in force until
// it is set back to 0. DX is written only on success.
void EmsManager::allocate(Registers& regs) {
  const uint16_t pages = regs.bx;
  uint8_t status = ok;
  if (refuse_allocations_ != 0) {
    status = refuse_allocations_;
  } else if (pages == 0) {
    status = zero_pages;
  } else if (pages > total_pages_) {
    status = more_than_total;
  } else if (pages > free_pages()) {
    status = more_than_free;
  } else {
    // The lowest unused number is taken, starting at 1, so a freed handle number is given out
    // again. The table never grows, which leaves 254 handles to hand out.
    const auto it = std::find_if(handles_.begin() + 1, handles_.end(),
                                 [](const Handle& h) { return !h.used; });
    if (it == handles_.end()) {
      status = no_handle_left;
    } else {
      it->used = true;
      it->bytes.assign(static_cast<std::size_t>(pages) * page_size, 0);
      regs.dx = static_cast<uint16_t>(it - handles_.begin());
    }
  }
  regs.set_ah(status);
}

void EmsManager::deallocate(Registers& regs) {
  const uint16_t handle = regs.dx;
  if (handle == 0 || handle >= handles_.size() || !handles_[handle].used) {
    regs.set_ah(bad_handle);
    return;
  }
  // Replacing the whole entry drops its bytes as well, and that is what returns the pages to
  // `free_pages`.
  handles_[handle] = Handle{};
  regs.set_ah(ok);
}

void EmsManager::select_frame_bank(Registers& regs) {
  // The page frame is at C000h, so neither bank changes what B000h-BFFFh shows.
  if (regs.al() != 0x01 || regs.bx > 1) {
    regs.set_ah(bad_subfunction);
    return;
  }
  // BX was tested as a whole word, so BL can only be 0 or 1 here.
  frame_bank_ = regs.bl();
  regs.set_ah(ok);
}

bool EmsManager::read_record(const Registers& regs, MoveRecord& record) {
  std::array<uint8_t, record_size> bytes{};
  memory_.read_block(regs.ds, regs.si, bytes);
  const std::span<const uint8_t> b(bytes);
  record.length = static_cast<uint32_t>(word_at(b, 0)) | static_cast<uint32_t>(word_at(b, 2)) << 16;
  // A region takes 7 bytes, so the two start at 4 and 11 and the record ends at 18. `start` stays
  // 0 until `check_region` works it out.
  const auto region_at = [&](std::size_t at) {
    return Region{b[at], word_at(b, at + 1), word_at(b, at + 3), word_at(b, at + 5), 0};
  };
  record.source = region_at(4);
  record.dest = region_at(11);
  return true;
}

// Checks one side of a move and works out where it starts.
uint8_t EmsManager::check_region(Region& region, uint32_t length) const {
  if (region.type == conventional) {
    region.start = static_cast<uint32_t>(region.segment) * 16 + region.offset;
    // The end may equal 1 MB but not pass it: F000:FFF0 is FFFF0h, so a length of 10h is accepted
    // and 11h gives A2h. The caller has already limited the length, so the sum fits in 32 bits.
    if (region.start + length > memory_top) return conventional_wraps;
    return ok;
  }
  const uint16_t handle = region.handle;
  // The range test must come before the table is indexed, since the handle number comes straight
  // from the program's record.
  if (handle == 0 || handle >= handles_.size() || !handles_[handle].used) return bad_handle;
  if (region.offset > max_offset) return offset_too_large;
  const std::size_t size = handles_[handle].bytes.size();
  if (static_cast<std::size_t>(region.segment) * page_size >= size) return page_outside_handle;
  region.start = static_cast<uint32_t>(region.segment) * page_size + region.offset;
  // A region may run across pages but not past the last one. For a handle of 2 pages (8000h
  // bytes), page 2 is refused above with 8Ah, while page 1, offset 3FFFh, length 2 ends at 8001h
  // and gives 93h here.
  if (region.start + static_cast<std::size_t>(length) > size) return region_past_handle;
  return ok;
}

void EmsManager::move_or_exchange(Registers& regs) {
  const uint8_t subfunction = regs.al();
  if (subfunction != subfunction_move && subfunction != subfunction_exchange) {
    regs.set_ah(bad_subfunction);
    return;
  }
  const bool exchange = subfunction == subfunction_exchange;
  // Only a move uses up the hook, and only once; an exchange leaves it pending. It answers before
  // the record is even read.
  if (!exchange && fail_next_move_ != 0) {
    regs.set_ah(fail_next_move_);
    fail_next_move_ = 0;
    return;
  }
  MoveRecord record{};
  if (!read_record(regs, record)) {
    regs.set_ah(internal_error);
    return;
  }
  Region& source = record.source;
  Region& dest = record.dest;
  const uint32_t length = record.length;
  // Must come before `check_region`, which treats any type other than conventional as expanded.
  if ((source.type != conventional && source.type != expanded) ||
      (dest.type != conventional && dest.type != expanded)) {
    regs.set_ah(bad_memory_type);
    return;
  }
  if (length > max_length) {
    regs.set_ah(length_too_large);
    return;
  }
  // Both sides are checked before a byte is written, so a refused call leaves memory as it was.
  // When both are wrong, the source's status is reported.
  for (Region* region : {&source, &dest}) {
    if (const uint8_t status = check_region(*region, length); status != ok) {
      regs.set_ah(status);
      return;
    }
  }
  // Overlap: two conventional regions, or two regions of the same handle.
  const bool same_space = source.type == dest.type &&
                          (source.type == conventional || source.handle == dest.handle);
  // An overlap stops an exchange but not a move, which is carried out and then answers 92h. Within
  // one handle, 100h bytes from 0 to 80h overlap; the same positions in two different handles do
  // not.
  const bool overlap = same_space && ranges_overlap(source.start, dest.start, length);
  if (exchange && overlap) {
    regs.set_ah(overlap_not_exchanged);
    return;
  }
  // A length of 0 still has its regions checked, then succeeds without touching memory.
  if (length != 0) {
    // Through a buffer: the destination gets an intact copy of the source however the two lie.
    std::vector<uint8_t> from_source(length);
    read_region(source, from_source);
    if (exchange) {
      std::vector<uint8_t> from_dest(length);
      // The destination must be saved before either write, or the exchange would lose its old
      // contents.
      read_region(dest, from_dest);
      write_region(source, from_dest);
    }
    write_region(dest, from_source);
  }
  regs.set_ah(overlap ? overlap_moved : ok);
}

void EmsManager::read_conventional(uint32_t linear, std::span<uint8_t> out) {
  while (!out.empty()) {
    const std::size_t n = std::min<std::size_t>(out.size(), conventional_chunk);
    // The linear address is split into the highest segment that reaches it and an offset of 0 to
    // 15: B8123h becomes B812:0003. `check_region` keeps the address below 1 MB, so the segment
    // fits in 16 bits.
    memory_.read_block(static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15),
                        out.first(n));
    out = out.subspan(n);
    linear += static_cast<uint32_t>(n);
  }
}

void EmsManager::write_conventional(uint32_t linear, std::span<const uint8_t> data) {
  while (!data.empty()) {
    const std::size_t n = std::min<std::size_t>(data.size(), conventional_chunk);
    memory_.write_block(static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15),
                         data.first(n));
    data = data.subspan(n);
    linear += static_cast<uint32_t>(n);
  }
}

void EmsManager::read_region(const Region& region, std::span<uint8_t> out) {
  if (region.type == conventional) {
    read_conventional(region.start, out);
  } else {
    // There is no bounds check here or in `write_region`: both need a region that `check_region`
    // has passed for this same length.
    std::memcpy(out.data(), handles_[region.handle].bytes.data() + region.start, out.size());
  }
}

void EmsManager::write_region(const Region& region, std::span<const uint8_t> data) {
  if (region.type == conventional) {
    write_conventional(region.start, data);
  } else {
    std::memcpy(handles_[region.handle].bytes.data() + region.start, data.data(), data.size());
  }
}

}  // namespace zav::machine
