#!/usr/bin/env bash
# zav.scr /s run many times, each in a fresh Wine prefix on a virtual X server of its own,
# several at once and beside a CPU load of this script's own: each run waits for the saver's
# window, moves the mouse, and times how long the window takes to go and the process to end.
# Not a CI step: a soak run by hand.
#
#   tests/win/saver_soak.sh [build-win] [runs] [at once] [load processes]
#
# Prints one line per run (its window's and its process's end after the move, in ms) and the
# median and worst at the end; exits 1 when any run did not end within 10 s.
set -euo pipefail

win=$(realpath "${1:-build-win}")
runs=${2:-200}
parallel=${3:-4}
load=${4:-2}
here=$(dirname "$(realpath "$0")")
[[ -e $win/zav.scr ]] || { echo "soak: $win/zav.scr is missing" >&2; exit 1; }
results=$(mktemp)
burners=()
stop_load() { for pid in "${burners[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap 'stop_load; rm -f "$results"' EXIT
for _ in $(seq "$load"); do
  bash -c 'while :; do :; done' &
  burners+=($!)
done

one_run() {  # number
  local n=$1
  bash -c '
    set -euo pipefail
    fail() { echo "FAIL $*"; exit 1; }
    screen=1024x768
    source "$1/wine_session.sh"
    now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
    xdotool mousemove 500 400
    wine "$2" /s 2>"$work/saver.err" &
    saver=$!
    pids+=($saver)
    end=$((SECONDS + 60))
    until xdotool search --onlyvisible --name "^zav\$" >/dev/null 2>&1; do
      if ! kill -0 $saver 2>/dev/null; then
        status=0
        wait $saver || status=$?
        fail "ended before its window was seen, status $status: $(cat "$work/saver.err")"
      fi
      ((SECONDS < end)) || fail "no window in 60 s: $(cat "$work/saver.err")"
      sleep 0.05
    done
    sleep 1.5
    xdotool mousemove 600 450
    moved=$(now_ms)
    gone=""
    while kill -0 $saver 2>/dev/null; do
      if [[ -z $gone ]] && ! xdotool search --onlyvisible --name "^zav\$" >/dev/null 2>&1; then
        gone=$(( $(now_ms) - moved ))
      fi
      (( $(now_ms) - moved < 10000 )) || fail "did not end within 10 s: $(cat "$work/saver.err")"
      sleep 0.005
    done
    ended=$(( $(now_ms) - moved ))
    status=0
    wait $saver || status=$?
    ((status == 0)) || fail "status $status: $(cat "$work/saver.err")"
    echo "window ${gone:-$ended} end $ended"
  ' soak "$here" "$win/zav.scr" 2>&1 | tail -1 | sed "s/^/run $n: /"
}
export -f one_run
export here win
seq "$runs" | xargs -P "$parallel" -I{} bash -c 'one_run {}' | tee "$results"

python3 - "$results" "$runs" "$parallel" "$load" <<'PY'
import statistics, sys
lines = open(sys.argv[1]).read().splitlines()
windows, ends, failed = [], [], [l for l in lines if "FAIL" in l or "end" not in l]
for l in lines:
    parts = l.split()
    if "window" in parts and "end" in parts:
        windows.append(int(parts[parts.index("window") + 1]))
        ends.append(int(parts[parts.index("end") + 1]))
print(f"soak: {len(ends)} of {sys.argv[2]} runs ended on the move ({sys.argv[3]} at once, "
      f"{sys.argv[4]} busy loops beside them)")
if ends:
    print(f"soak: window gone after the move: median {statistics.median(windows)} ms, "
          f"worst {max(windows)} ms")
    print(f"soak: process ended after the move: median {statistics.median(ends)} ms, "
          f"worst {max(ends)} ms")
for l in failed:
    print("soak:", l)
sys.exit(1 if failed or len(ends) != int(sys.argv[2]) else 0)
PY
