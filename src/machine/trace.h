// What tests read of a run: the port writes and interrupt calls in order, when tracing is on.
#pragma once

#include <cstdint>

namespace zav::machine {

struct TraceEvent {
  enum class Kind : uint8_t { port_write, interrupt };
  Kind kind;
  uint16_t number;          // port number, or interrupt number
  uint16_t value;           // byte written, or AX at the call
  bool interrupts_enabled;  // the interrupt flag at that moment
  bool operator==(const TraceEvent&) const = default;
};

}  // namespace zav::machine
