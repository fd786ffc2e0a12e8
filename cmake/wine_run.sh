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
# A test program's listing at build time (gtest's discovery): once in a while, on a loaded
# machine, Wine ends such a run with status 1 before the program prints anything, and the
# whole build stops there. A listing changes nothing, so it is tried up to three times, its
# output passed on only from the try that worked, and each failed try is said on stderr with
# what Wine printed.
if [[ " $* " == *" --gtest_list_tests "* ]]; then
  out=$(mktemp) err=$(mktemp)
  trap 'rm -f "$out" "$err"' EXIT
  status=0
  for attempt in 1 2 3; do
    status=0
    WINEDEBUG=${WINEDEBUG/#-all/err+all} wine "$@" >"$out" 2>"$err" || status=$?
    if (( status == 0 )); then
      cat "$out"
      exit 0
    fi
    echo "wine_run.sh: listing try $attempt of $*: status $status: $(tr '\n' '|' <"$err")" >&2
  done
  exit "$status"
fi
exec wine "$@"
