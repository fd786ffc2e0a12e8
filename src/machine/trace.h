// What tests read of a run: the port writes and interrupt calls in order, when tracing is on,
// and after each access that reached a gap of the model, that gap by name.
#pragma once

#include <cstdint>

#include "machine/unmodelled.h"

namespace zav::machine {

struct TraceEvent {
  enum class Kind : uint8_t { port_write, interrupt, unmodelled };
  Kind kind;
  uint16_t number;          // port number, or interrupt number
  uint16_t value;           // byte written, or AX at the call
  bool interrupts_enabled;  // the interrupt flag at that moment
  Gap gap{};                // unmodelled: the gap that the access before reached
  bool operator==(const TraceEvent&) const = default;
};

}  // namespace zav::machine
