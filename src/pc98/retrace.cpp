#include "pc98/retrace.h"

#include "base/hardware.h"
#include "machine/bus.h"

namespace zav {

namespace {

// Each status read follows a short I/O recovery delay on the hardware (two jumps to the next
// instruction); the machine paces its own port reads, so there is nothing to spend here.
bool in_retrace(machine::Bus& m) {
  return (m.in(hw::gdc_status) & hw::gdc_vertical_retrace) != 0;
}

}  // namespace

// Waits for the end of a retrace already under way, then for the start of the next one: two
// calls in a row are always one display refresh apart. There is no time limit, as the
// controller keeps signalling retraces even while the graphics display is off.
void wait_retrace(Pc98& pc98) {
  auto& m = pc98.bus;
  while (in_retrace(m)) {
  }
  while (!in_retrace(m)) {
  }
}

}  // namespace zav
