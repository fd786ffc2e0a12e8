// Whether the process has room left to grow: an address-space limit (ulimit -v) close to what
// the process already holds leaves libraries failing allocations that some of them do not
// check (SDL and Xlib then crash while a window is being opened).
#pragma once

#include <cstddef>

namespace zav::host {

// True when `bytes` more of address space can be had now: a mapping of that size that is made
// and given back at once. Nothing is touched, so it costs no memory.
bool address_space_left(std::size_t bytes);

}  // namespace zav::host
