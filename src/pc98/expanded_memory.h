// Expanded memory (interrupt 67h) and the graphics page backup kept in it.
#pragma once

#include <cstdint>

#include "pc98/pc98.h"

namespace zav {

// The 18-byte region record of the expanded memory move.
struct EmsMoveRecord {
  uint32_t length = 0;
  uint8_t source_type = 0;  // 0 conventional, 1 expanded
  uint16_t source_handle = 0;
  uint16_t source_offset = 0;
  uint16_t source_segment = 0;  // segment, or logical page for expanded memory
  uint8_t dest_type = 0;
  uint16_t dest_handle = 0;
  uint16_t dest_offset = 0;
  uint16_t dest_segment = 0;
};

uint16_t ems_present(Pc98& pc98);
uint16_t ems_allocate(Pc98& pc98, uint32_t bytes);  // handle, or 0
uint16_t ems_free(Pc98& pc98, uint16_t handle);     // status
uint16_t ems_move(Pc98& pc98, const EmsMoveRecord& record);  // status
void ems_set_frame_bank(Pc98& pc98, uint8_t bank);
uint16_t ems_write(Pc98& pc98, uint32_t length, uint16_t source_segment,
                   uint16_t source_offset, uint32_t offset, uint16_t handle);
uint16_t ems_read(Pc98& pc98, uint32_t length, uint16_t dest_segment, uint16_t dest_offset,
                  uint32_t offset, uint16_t handle);

uint16_t backup_graphics(Pc98& pc98, uint16_t mask);
uint16_t restore_graphics(Pc98& pc98);

}  // namespace zav
