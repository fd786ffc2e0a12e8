// SIGINT, SIGTERM and SIGHUP, the POSIX side of host/termination_signals.h.
#include "host/termination_signals.h"

#include <signal.h>

#include <initializer_list>

namespace zav::host {

namespace {

extern "C" void note_termination(int) { request_termination(); }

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

}  // namespace zav::host
