// A fresh machine and the services' state on it, and helpers to read what they did.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <vector>

#include "machine/chips/graphics_vram.h"
#include "machine/machine.h"
#include "pc98/pc98.h"

namespace zav::machine {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// TraceEvent. A failed comparison then shows call(0x18, 0x0B00) as "int 18 b00".
inline void PrintTo(const TraceEvent& e, std::ostream* os) {
  *os << std::hex << (e.kind == TraceEvent::Kind::port_write ? "out " : "int ") << e.number
      << " " << e.value << (e.interrupts_enabled ? "" : " (cli)");
}
}  // namespace zav::machine

namespace zav::test {

using machine::TraceEvent;

inline TraceEvent out(uint16_t port, uint16_t value, bool interrupts_enabled = true) {
  return {TraceEvent::Kind::port_write, port, value, interrupts_enabled};
}
inline TraceEvent call(uint16_t number, uint16_t ax) {
  return {TraceEvent::Kind::interrupt, number, ax, true};
}

struct Rig {
  explicit Rig(machine::MachineOptions options = {}) : m(options), pc98(m) {}
  // Declared ahead of pc98, since members are constructed in the order of declaration and pc98 is
  // built on m.
  machine::Machine m;
  Pc98 pc98;

  // Clearing drops whatever an earlier trace recorded, so events() and interrupts() tell only of
  // what follows this call.
  void trace() {
    m.set_trace(true);
    m.clear_trace();
  }
  std::vector<TraceEvent> events() const { return m.trace(); }
  std::vector<TraceEvent> interrupts(uint16_t number) const {
    std::vector<TraceEvent> found;
    for (const TraceEvent& e : m.trace()) {
      if (e.kind == TraceEvent::Kind::interrupt && e.number == number) found.push_back(e);
    }
    return found;
  }

  // A whole plane window of a page, straight from video memory.
  std::span<uint8_t> plane(int page, int plane_index) {
    return {m.vram().plane(page, plane_index), machine::GraphicsVram::plane_size};
  }
  // Copies the four planes one after another, plane 0 first, so two pages can be compared as plain
  // vectors.
  std::vector<uint8_t> page_bytes(int page) {
    std::vector<uint8_t> bytes;
    for (int p = 0; p < 4; ++p) {
      auto plane_bytes = plane(page, p);
      bytes.insert(bytes.end(), plane_bytes.begin(), plane_bytes.end());
    }
    return bytes;
  }
  // The standard fixes the output of mt19937, so a seed gives the same picture with each library.
  // Each byte is the low eight bits of one number.
  void fill_page_random(int page, uint32_t seed) {
    std::mt19937 random(seed);
    for (int p = 0; p < 4; ++p) {
      for (uint8_t& b : plane(page, p)) b = static_cast<uint8_t>(random());
    }
  }
};

inline std::vector<uint8_t> random_bytes(std::size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

}  // namespace zav::test
