// The expanded memory manager (LIM EMS 4.0 on interrupt 67h): 16 KB logical pages under handles.
// Found by its device name "EMMXXXX0" at offset 0Ah of the segment that vector 67h points to.
// Modelled: 40h status, 41h page frame, 42h page counts, 43h allocate, 45h free, 46h version,
// 5700h move (with the region checks and an overlap-safe copy), 7001h page frame bank (NEC).
#pragma once

#include <cstdint>
#include <vector>

#include "machine/registers.h"

namespace zav::machine {

class Machine;

class EmsManager {
 public:
  EmsManager(Machine& machine, uint16_t pages);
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

 private:
  struct Handle {
    bool used = false;
    std::vector<uint8_t> bytes;  // pages * 16 KB
  };
  Machine& machine_;
  uint16_t total_pages_;
  std::vector<Handle> handles_;
  uint8_t fail_next_move_ = 0;
  uint8_t refuse_allocations_ = 0;
};

}  // namespace zav::machine
