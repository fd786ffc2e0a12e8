#!/usr/bin/env bash
# A measured run of zav on a virtual X server, beside XScreenSaver's popsquares and metaballs
# on the same screen: each draws into the root window (full screen, as a screen-saver daemon
# runs them) for the same time, one after the other. Prints, per screen size, zav's machine
# frames and pictures presented, and the CPU time of each client and of the X server as a
# share of one core.
#
#   bench/screen_run.sh [--zav build/zav] [--seconds 20] [--sizes 3840x2160,1920x1080]
#                       [--displays 140-149] [--renderer auto] [--no-peers]
#                       [--check [--min 99] [--min-presented 99]]
#
# --check fails the run unless zav drew at least 99% (--min) of the display's 56.42 frames a
# second and presented at least 99% (--min-presented) of that many. Needs Xvfb; the peers need xscreensaver-data.
set -euo pipefail

zav=build/zav
seconds=20
sizes=3840x2160,1920x1080
displays=140-149
renderer=auto
peers=1
check=0
min=99
min_presented=99
while [[ $# -gt 0 ]]; do
  case "$1" in
    --zav) zav=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --displays) displays=$2; shift 2 ;;
    --renderer) renderer=$2; shift 2 ;;
    --no-peers) peers=0; shift ;;
    --check) check=1; shift ;;
    --min) min=$2; shift 2 ;;
    --min-presented) min_presented=$2; shift 2 ;;
    *) echo "screen_run: unknown option $1" >&2; exit 2 ;;
  esac
done
zav=$(realpath "$zav")
hacks=/usr/libexec/xscreensaver
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Clock ticks of user + system time of a process so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
share() {  # ticks seconds -> percent of one core
  awk -v t="$1" -v s="$2" -v hz="$hz" 'BEGIN { printf "%.1f%%", 100 * t / hz / s }'
}

start_xvfb() {  # WxH
  local first=${displays%-*} last=${displays#*-} n
  for n in $(seq "$first" "$last"); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
      Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
      echo "screen_run: Xvfb did not start on :$n" >&2
      exit 1
    fi
  done
  echo "screen_run: no free display in $displays" >&2
  exit 1
}

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# One hack on the root window for the run's time: prints "client server" CPU shares.
run_hack() {  # name
  local x0 pid c
  x0=$(ticks "$xvfb_pid")
  "$hacks/$1" -root >/dev/null 2>&1 &
  pid=$!
  sleep "$seconds"
  c=$(ticks "$pid")
  local x1
  x1=$(ticks "$xvfb_pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(share "$c" "$seconds") $(share $((x1 - x0)) "$seconds")"
}

status=0
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER
printf '%-10s %-12s %9s %10s %8s %8s\n' size client frames presented client "X server"
for size in ${sizes//,/ }; do
  start_xvfb "$size"
  x0=$(ticks "$xvfb_pid")
  "$zav" --root --renderer "$renderer" --stats --seconds "$seconds" 2>"$work/zav.err" &
  pid=$!
  # zav's own CPU time is read just before it ends: it stops by itself after the run's time.
  c=0
  while kill -0 "$pid" 2>/dev/null; do
    c=$(ticks "$pid" 2>/dev/null || echo "$c")
    sleep 0.2
  done
  wait "$pid" || { echo "screen_run: zav failed: $(cat "$work/zav.err")" >&2; exit 1; }
  x1=$(ticks "$xvfb_pid")
  stats=$(grep 'frames in' "$work/zav.err")
  frames=$(awk '{ print $1 }' <<<"$stats")
  presented=$(awk '{ print $(NF - 1) }' <<<"$stats")
  printf '%-10s %-12s %9s %10s %8s %8s\n' "$size" "zav" "$frames" "$presented" \
    "$(share "$c" "$seconds")" "$(share $((x1 - x0)) "$seconds")"
  if [[ $check -eq 1 ]]; then
    want=$(awk -v s="$seconds" -v m="$min" 'BEGIN { printf "%d", m / 100 * 56.42 * s }')
    want_presented=$(awk -v s="$seconds" -v m="$min_presented" \
      'BEGIN { printf "%d", m / 100 * 56.42 * s }')
    if [[ $frames -lt $want || $presented -lt $want_presented ]]; then
      echo "screen_run: $size: $frames frames, $presented presented;" \
        "want $want and $want_presented" >&2
      status=1
    fi
  fi
  if [[ $peers -eq 1 ]]; then
    for hack in popsquares metaballs; do
      if [[ -x "$hacks/$hack" ]]; then
        read -r cc xx <<<"$(run_hack "$hack")"
        printf '%-10s %-12s %9s %10s %8s %8s\n' "$size" "$hack" - - "$cc" "$xx"
      fi
    done
  fi
  stop_xvfb
done
exit $status
