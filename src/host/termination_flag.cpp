#include "host/termination_signals.h"

#include <atomic>

namespace zav::host {

namespace {

// The one piece of process-wide state in the host: a signal handler is handed no context, so
// the flag it sets has to live here. Lock-free, so the handler may touch it.
std::atomic<bool> termination_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool termination_requested() { return termination_flag.load(std::memory_order_relaxed); }

void request_termination() { termination_flag.store(true, std::memory_order_relaxed); }

void clear_termination_request() { termination_flag.store(false, std::memory_order_relaxed); }

}  // namespace zav::host
