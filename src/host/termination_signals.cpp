#include "host/termination_signals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace zav::host {

namespace {

// The one piece of process-wide state in the host: a signal handler is handed no context, so
// the flag it sets has to live here. Lock-free, so the handler may touch it.
std::atomic<bool> termination_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void note_termination(int) { termination_flag.store(true, std::memory_order_relaxed); }

}  // namespace

void install_termination_signals() {
  struct sigaction action {};
  action.sa_handler = note_termination;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that blocks (a write to a full pipe, say) gives way with EINTR, so
  // that the run can end.
  action.sa_flags = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool termination_requested() { return termination_flag.load(std::memory_order_relaxed); }

void request_termination() { termination_flag.store(true, std::memory_order_relaxed); }

void clear_termination_request() { termination_flag.store(false, std::memory_order_relaxed); }

}  // namespace zav::host
