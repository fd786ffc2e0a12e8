// How zav ends after a termination signal: once the run has shut down in order and said its
// last words, by that same signal with its default action, as a process that a signal ends
// does. A daemon that sent SIGTERM then sees its saver end by it, and not exit with a status
// of its own ("exited abnormally with status 0"); a shell that sent SIGINT knows its child was
// interrupted.
#pragma once

namespace zav::host {

// The first of SIGINT, SIGTERM and SIGHUP that came since install_termination_signals(); 0
// when none came (an end asked for by request_termination() alone is no signal).
int termination_signal();

// Flushes the C streams and raises the signal with its default action: the process ends by it.
// Returns only where it does not end the process.
void end_by_signal(int signal_number);

}  // namespace zav::host
