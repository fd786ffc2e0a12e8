/*
 * Tallies gaps by kind and by identity. Noting one raises its kind's counter, then looks up a
 * packed key, so a repeat raises an existing entry's count instead of adding another. The report
 * walks those entries in the order first met.
 */
#include "machine/unmodelled.h"

#include <cstdio>

namespace zav::machine {
namespace {

std::string hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*Xh", digits, value);
  return text;
}

// Every field of a gap in one number: kind, number, whether there is a CL and which, AH.
uint64_t key(const Gap& gap) {
  // The 100h marks a CL as present, keeping CL=00h apart from none. Int DCh, CL=10h, AH=05h gives
  // 11005h here, below the number at bit 24, and 200DC011005h in all.
  const uint64_t function =
      gap.kind == Gap::Kind::interrupt ? (gap.cl ? 0x100u | *gap.cl : 0u) << 8 | gap.ah : 0u;
  return uint64_t{static_cast<uint8_t>(gap.kind)} << 40 | uint64_t{gap.number} << 24 | function;
}

}  // namespace

std::string Gap::name() const {
  switch (kind) {
    case Kind::port_read: return "port " + hex(number, 2) + " read";
    case Kind::port_write: return "port " + hex(number, 2) + " write";
    case Kind::interrupt: break;
  }
  std::string text = "int " + hex(number, 2);
  if (cl) text += " CL=" + hex(*cl, 2);
  return text + " AH=" + hex(ah, 2);
}

void Unmodelled::note(const Gap& gap) {
  switch (gap.kind) {
    case Gap::Kind::port_read: ++port_reads_; break;
    case Gap::Kind::port_write: ++port_writes_; break;
    case Gap::Kind::interrupt: ++interrupts_; break;
  }
  last_ = gap;
  // The size before the push is the new entry's index; entries are never removed, so stored
  // indices stay valid.
  const auto [at, added] = index_.try_emplace(key(gap), met_.size());
  if (added) {
    met_.push_back({gap, 1});
  } else {
    ++met_[at->second].times;
  }
}

std::string Unmodelled::names(std::size_t shown) const {
  std::string text;
  for (std::size_t i = 0; i < met_.size() && i < shown; ++i) {
    if (i != 0) text += ", ";
    text += met_[i].gap.name();
    if (met_[i].times > 1) text += " (" + std::to_string(met_[i].times) + " times)";
  }
  if (met_.size() > shown) {
    // With shown = 0 no comma leads: "and 3 more".
    text += (text.empty() ? "" : ", ") + ("and " + std::to_string(met_.size() - shown) + " more");
  }
  return text;
}

}  // namespace zav::machine
