#include "pc98/expanded_memory.h"

#include <array>

#include "base/hardware.h"
#include "machine/bus.h"

namespace zav {

namespace {

constexpr uint8_t ems_allocate_pages = 0x43;
constexpr uint8_t ems_deallocate_pages = 0x45;
constexpr uint16_t ems_move_region = 0x5700;
constexpr uint16_t ems_frame_bank = 0x7001;
constexpr uint8_t memory_conventional = 0;
constexpr uint8_t memory_expanded = 1;
constexpr uint32_t logical_page_bytes = 16384;
constexpr uint32_t logical_page_shift = 14;

uint8_t ems_call(machine::Bus& m, machine::Registers& regs) {
  m.interrupt(hw::ems_int, regs);
  return regs.ah();
}

// The record as the manager reads it: little-endian fields, packed, 18 bytes.
std::array<uint8_t, 18> encode_move_record(const EmsMoveRecord& r) {
  std::array<uint8_t, 18> bytes{};
  auto put16 = [&](std::size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0x00, static_cast<uint16_t>(r.length));
  put16(0x02, static_cast<uint16_t>(r.length >> 16));
  bytes[0x04] = r.source_type;
  put16(0x05, r.source_handle);
  put16(0x07, r.source_offset);
  put16(0x09, r.source_segment);
  bytes[0x0B] = r.dest_type;
  put16(0x0C, r.dest_handle);
  put16(0x0E, r.dest_offset);
  put16(0x10, r.dest_segment);
  return bytes;
}

// A mode with the charger on is written with interrupts off, and interrupts are on again
// right after it.
void write_charger_mode(machine::Bus& m, uint8_t mode) {
  if ((mode & hw::charger_on) == 0) {
    m.out(hw::charger_mode, mode);
    return;
  }
  m.disable_interrupts();
  m.out(hw::charger_mode, mode);
  m.enable_interrupts();
}

// Which plane the blue window shows or takes, in plane order blue, red, green, intensity.
// Reading: charger off gives the blue plane; tile-compare with one plane against FFh tiles
// gives that plane's bytes. Writing onto a cleared page: charger off stores into blue;
// read-modify-write with one plane and FFh tiles sets exactly the written bits of that plane.
constexpr std::array<uint8_t, 4> plane_read_modes{
    hw::charger_off, hw::charger_tile_mode(hw::red_bit), hw::charger_tile_mode(hw::green_bit),
    hw::charger_tile_mode(hw::intensity_bit)};
constexpr std::array<uint8_t, 4> plane_write_modes{
    hw::charger_off, hw::charger_rmw_mode(hw::red_bit), hw::charger_rmw_mode(hw::green_bit),
    hw::charger_rmw_mode(hw::intensity_bit)};

constexpr uint32_t plane_window_bytes = 0x8000;
constexpr uint16_t pages_per_plane = plane_window_bytes / logical_page_bytes;

}  // namespace

uint16_t ems_present(Pc98& pc98) {
  auto& m = pc98.bus;
  static constexpr char device_name[] = "EMMXXXX0";
  const uint16_t segment = m.read16(0, hw::ems_vector_segment);
  for (uint16_t i = 0; i < 8; ++i) {
    if (m.read8(segment, static_cast<uint16_t>(0x0A + i)) != static_cast<uint8_t>(device_name[i]))
      return 0;
  }
  return 1;
}

// A count of pages that does not fit the 16-bit request is refused here rather than asked
// for cut short.
uint16_t ems_allocate(Pc98& pc98, uint32_t bytes) {
  uint32_t pages = bytes >> logical_page_shift;
  if ((bytes & (logical_page_bytes - 1)) != 0) ++pages;
  if (pages > 0xFFFF) return 0;
  machine::Registers regs;
  regs.set_ah(ems_allocate_pages);
  regs.bx = static_cast<uint16_t>(pages);
  if (ems_call(pc98.bus, regs) != 0) return 0;
  return regs.dx;
}

uint16_t ems_free(Pc98& pc98, uint16_t handle) {
  machine::Registers regs;
  regs.set_ah(ems_deallocate_pages);
  regs.dx = handle;
  return ems_call(pc98.bus, regs);
}

// The manager reads the record from conventional memory, so it is laid down in its place in
// the program's image first.
uint16_t ems_move(Pc98& pc98, const EmsMoveRecord& record) {
  auto& m = pc98.bus;
  const uint16_t image = pc98.image_segment;
  const auto bytes = encode_move_record(record);
  m.write_block(image, hw::ems_move_record_offset, bytes);
  machine::Registers regs;
  regs.ax = ems_move_region;
  regs.ds = image;
  regs.si = hw::ems_move_record_offset;
  return ems_call(m, regs);
}

void ems_set_frame_bank(Pc98& pc98, uint8_t bank) {
  machine::Registers regs;
  regs.ax = ems_frame_bank;
  regs.bx = bank;
  ems_call(pc98.bus, regs);
}

uint16_t ems_write(Pc98& pc98, uint32_t length, uint16_t source_segment, uint16_t source_offset,
                   uint32_t offset, uint16_t handle) {
  EmsMoveRecord record;
  record.length = length;
  record.source_type = memory_conventional;
  record.source_offset = source_offset;
  record.source_segment = source_segment;
  record.dest_type = memory_expanded;
  record.dest_handle = handle;
  record.dest_offset = static_cast<uint16_t>(offset & (logical_page_bytes - 1));
  record.dest_segment = static_cast<uint16_t>(offset >> logical_page_shift);
  const uint16_t status = ems_move(pc98, record);
  ems_set_frame_bank(pc98, 0);
  return status;
}

uint16_t ems_read(Pc98& pc98, uint32_t length, uint16_t dest_segment, uint16_t dest_offset,
                  uint32_t offset, uint16_t handle) {
  EmsMoveRecord record;
  record.length = length;
  record.source_type = memory_expanded;
  record.source_handle = handle;
  record.source_offset = static_cast<uint16_t>(offset & (logical_page_bytes - 1));
  record.source_segment = static_cast<uint16_t>(offset >> logical_page_shift);
  record.dest_type = memory_conventional;
  record.dest_offset = dest_offset;
  record.dest_segment = dest_segment;
  const uint16_t status = ems_move(pc98, record);
  ems_set_frame_bank(pc98, 0);
  return status;
}

// Each saved page is four 32 KB regions in the handle, blue, red, green, intensity, all read
// through the blue window at A800:0000 with the charger choosing the plane.
uint16_t backup_graphics(Pc98& pc98, uint16_t mask) {
  const uint16_t pages = mask & 3;
  if (pages == 0) return 0;
  GraphicsBackup& backup = pc98.graphics_backup;
  if (backup.handle != 0) return 0;  // one backup at a time; the held one stays
  backup.page_mask = pages;
  if (!ems_present(pc98)) return 0;
  const uint32_t bytes = pages == 3 ? 4 * 65536u : 2 * 65536u;
  backup.handle = ems_allocate(pc98, bytes);
  if (backup.handle == 0) return 0;

  auto& m = pc98.bus;
  EmsMoveRecord record;
  record.length = plane_window_bytes;
  record.source_type = memory_conventional;
  record.source_segment = hw::blue_plane;
  record.dest_type = memory_expanded;
  record.dest_handle = backup.handle;
  bool failed = false;
  for (uint8_t page = 0; page < 2 && !failed; ++page) {
    if ((pages & (1u << page)) == 0) continue;
    m.out(hw::drawing_page, page);
    for (std::size_t plane = 0; plane < 4; ++plane) {
      write_charger_mode(m, plane_read_modes[plane]);
      if (plane == 1) hw::write_tiles(m, 0xFF);
      if (ems_move(pc98, record) != 0) {
        failed = true;
        break;
      }
      record.dest_segment = static_cast<uint16_t>(record.dest_segment + pages_per_plane);
    }
  }
  if (failed) {
    ems_free(pc98, backup.handle);
    backup.handle = 0;
  }
  m.out(hw::charger_mode, hw::charger_off);
  if (!failed) ems_set_frame_bank(pc98, 0);
  m.out(hw::drawing_page, 0);
  return failed ? 0 : 1;
}

// Each saved page is cleared first, so that the planes written through the charger receive
// exactly the saved bytes. A failed move leaves its plane clear and the rest goes on.
uint16_t restore_graphics(Pc98& pc98) {
  GraphicsBackup& backup = pc98.graphics_backup;
  if (backup.handle == 0 || backup.page_mask == 0) return 0;

  auto& m = pc98.bus;
  EmsMoveRecord record;
  record.length = plane_window_bytes;
  record.source_type = memory_expanded;
  record.source_handle = backup.handle;
  record.dest_type = memory_conventional;
  record.dest_segment = hw::blue_plane;
  uint16_t errors = 0;
  for (uint8_t page = 0; page < 2; ++page) {
    if ((backup.page_mask & (1u << page)) == 0) continue;
    m.out(hw::drawing_page, page);
    write_charger_mode(m, hw::charger_tile_mode(hw::all_plane_bits));
    hw::write_tiles(m, 0x00);
    m.fill(hw::blue_plane, 0, 0, plane_window_bytes);
    m.out(hw::charger_mode, hw::charger_off);
    for (std::size_t plane = 0; plane < 4; ++plane) {
      if (plane != 0) write_charger_mode(m, plane_write_modes[plane]);
      if (plane == 1) hw::write_tiles(m, 0xFF);
      errors = static_cast<uint16_t>(errors + ems_move(pc98, record));
      record.source_segment = static_cast<uint16_t>(record.source_segment + pages_per_plane);
    }
  }
  m.out(hw::charger_mode, hw::charger_off);
  ems_set_frame_bank(pc98, 0);
  m.out(hw::drawing_page, 0);
  ems_free(pc98, backup.handle);
  backup.handle = 0;
  return errors == 0 ? 1 : 0;
}

}  // namespace zav
