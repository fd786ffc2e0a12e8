// SIGINT, SIGTERM and SIGHUP end a run as ESC would: their handler only notes that one came,
// and the run loop, which looks at every retrace and page switch, holds ESC so that the
// program shuts down in order.
#pragma once

namespace zav::host {

// Installs the handlers (SA_RESTART, so sleeps and reads carry on) for the three signals.
void install_termination_signals();
// True once one of them has arrived.
bool termination_requested();
// Forgets an earlier signal (each test run starts afresh).
void clear_termination_request();

}  // namespace zav::host
