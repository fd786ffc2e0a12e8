// A Windows build has no POSIX signals: Ctrl+C, Ctrl+Break and closing the console that zav
// runs from end a run as a termination signal does on Linux (see host/termination_signals.h),
// by way of a console control handler.
#include <windows.h>

#include "host/termination_signals.h"

namespace zav::host {

namespace {

BOOL WINAPI note_break(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      request_termination();
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void install_termination_signals() { SetConsoleCtrlHandler(note_break, TRUE); }

}  // namespace zav::host
