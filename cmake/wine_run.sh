#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix given first (made on first use, once, with
# wineboot -i), for ctest and the build: wine_run.sh PREFIX PROGRAM.exe [ARGS...].
# Wine's own messages are kept off unless WINEDEBUG says otherwise.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The prefix counts as made once the mark that follows wineboot is there: wineboot writes
# system.reg early on, so that file alone would let a test in while the prefix is half made.
ready=$prefix/.made-by-wine_run
if [[ ! -f $ready ]]; then
  mkdir -p "$prefix"
  # Several tests may start at once: one of them makes the prefix, the others wait for it.
  (
    flock 9
    if [[ ! -f $ready ]]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi
# A server that outlives each program for a while: the next test starts in a few milliseconds
# instead of half a second.
wineserver -p10 2>/dev/null || true
exec wine "$@"
