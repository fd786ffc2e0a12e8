/*
 * Probes for address space with an inaccessible mapping, which still counts against the process's
 * limit.
 */
#include "linux/memory_headroom.h"

#include <sys/mman.h>

namespace zav::host {

bool address_space_left(std::size_t bytes) {
  void* probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

}  // namespace zav::host
