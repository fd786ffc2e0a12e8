// A Windows build has no POSIX signals: Ctrl+C, Ctrl+Break and closing the console that zav
// runs from end a run as a termination signal does on Linux (see host/termination_signals.h),
// by way of a console control handler.
#include <windows.h>

#include <atomic>

#include "host/termination_signals.h"

namespace zav::host {

namespace {

// The handler is handed no context, so the flag it sets has to live here.
std::atomic<bool> termination_flag{false};

BOOL WINAPI note_break(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      termination_flag.store(true, std::memory_order_relaxed);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void install_termination_signals() { SetConsoleCtrlHandler(note_break, TRUE); }

bool termination_requested() { return termination_flag.load(std::memory_order_relaxed); }

void clear_termination_request() { termination_flag.store(false, std::memory_order_relaxed); }

}  // namespace zav::host
