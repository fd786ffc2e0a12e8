// SIGINT, SIGTERM and SIGHUP, the POSIX side of host/termination_signals.h, and the end by
// the signal that came (linux/termination_exit.h).
#include "host/termination_signals.h"
#include "linux/termination_exit.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <initializer_list>

namespace zav::host {

namespace {

constexpr std::initializer_list<int> termination_signals = {SIGINT, SIGTERM, SIGHUP};

// The first termination signal that came, 0 for none. A signal handler is handed no context,
// so this lives here beside the host's flag.
std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_termination(int signal_number) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
  request_termination();
  // One is enough: the rest are dropped by the kernel before they reach the process, so that
  // a storm of them (a loop that sends as fast as it can) takes no time from the shut-down.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int s : termination_signals) sigaction(s, &ignore, nullptr);
}

}  // namespace

void install_termination_signals() {
  first_signal.store(0, std::memory_order_relaxed);
  struct sigaction action {};
  action.sa_handler = note_termination;
  sigemptyset(&action.sa_mask);
  for (int s : termination_signals) sigaddset(&action.sa_mask, s);
  // No SA_RESTART: a call that blocks (a write to a full pipe, say) gives way with EINTR, so
  // that the run can end.
  action.sa_flags = 0;
  for (int s : termination_signals) sigaction(s, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int termination_signal() { return first_signal.load(std::memory_order_relaxed); }

void end_by_signal(int signal_number) {
  std::fflush(nullptr);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal_number, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

}  // namespace zav::host
