// The end asked for from outside the run: on Linux SIGINT, SIGTERM and SIGHUP
// (src/linux/termination_signals.cpp), on Windows a console's Ctrl+C, Ctrl+Break or close
// (src/win/console_break.cpp). Their handlers only note that one came, and the run loop, which
// looks at every retrace and page switch, holds ESC so that the program shuts down in order.
#pragma once

namespace zav::host {

// Installs the platform's handlers; main does this before anything else. On Linux without
// SA_RESTART: a blocking call gives way to them (sleeps are resumed by their callers). SIGPIPE
// is ignored as well: a write to a closed pipe fails with EPIPE and is told as such instead of
// ending the process before its screenshot and its last words.
void install_termination_signals();
// True once one of them has arrived, or the end was asked for as they ask for it.
bool termination_requested();
// Asks for the end as the signals do, from any thread and from a signal handler (the display's
// connection lost, say, where no event will come to say so).
void request_termination();
// Forgets an earlier signal (each test run starts afresh).
void clear_termination_request();

}  // namespace zav::host
