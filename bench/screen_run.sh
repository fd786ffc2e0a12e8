#!/usr/bin/env bash
# A measured run of zav on a virtual X server, beside its floor and XScreenSaver's popsquares
# (and metaballs) on the same screen: each draws into the root window (full screen, as a
# screen-saver daemon runs them) for the same time, in turns: zav, the floor, popsquares, zav,
# ... (--rounds), so that a change of the machine's load falls on all alike. Prints, per run,
# zav's machine frames and pictures presented, the CPU time of the client and of the X server
# as a share of one core, and the load average (over one minute) as the run ended; per round,
# zav and its X server's CPU over the floor and its X server's, and over popsquares'.
#
# The floor (bench/floor/floor_client.cpp, --floor) puts the rows that zav's picture changes,
# recorded frame by frame from the same scene at this screen's size before the rounds, through
# MIT-SHM at 56.42 frames a second, and does nothing else: what any client showing zav's
# picture there must make the X server do, at next to no cost of its own.
#
#   bench/screen_run.sh [--zav build/zav] [--args "--scaling sharp"] [--compare OTHER_ZAV
#                       [--compare-args ARGS]] [--seconds 20] [--rounds 3]
#                       [--sizes 3840x2160,1920x1080] [--displays 400-999] [--renderer auto]
#                       [--time "1994-07-09 12:00:00"] [--floor build/bench/floor/floor_client]
#                       [--no-floor] [--no-peers] [--metaballs]
#                       [--check [--min 99] [--min-presented 99]]
#
# --compare runs a second zav (another build, or the same with other --compare-args) in each
# round right after the first. --check fails the run unless zav drew at least 99% (--min) of the
# display's 56.42 frames a second and presented at least 99% (--min-presented) of that many.
# Needs Xvfb; the peers need xscreensaver-data.
set -euo pipefail

zav=build/zav
zav_args=""
compare=""
compare_args=""
seconds=20
rounds=3
sizes=3840x2160,1920x1080
displays=400-999
renderer=auto
scene_time="1994-07-09 12:00:00"
floor=""
use_floor=1
peers=1
metaballs=0
check=0
min=99
min_presented=99
while [[ $# -gt 0 ]]; do
  case "$1" in
    --zav) zav=$2; shift 2 ;;
    --args) zav_args=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --compare-args) compare_args=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --displays) displays=$2; shift 2 ;;
    --renderer) renderer=$2; shift 2 ;;
    --time) scene_time=$2; shift 2 ;;
    --floor) floor=$2; shift 2 ;;
    --no-floor) use_floor=0; shift ;;
    --no-peers) peers=0; shift ;;
    --metaballs) metaballs=1; shift ;;
    --check) check=1; shift ;;
    --min) min=$2; shift 2 ;;
    --min-presented) min_presented=$2; shift 2 ;;
    *) echo "screen_run: unknown option $1" >&2; exit 2 ;;
  esac
done
zav=$(realpath "$zav")
[[ -z "$floor" ]] && floor=$(dirname "$zav")/bench/floor/floor_client
if [[ $use_floor -eq 1 && ! -x "$floor" ]]; then
  echo "screen_run: no floor client at $floor (a build with -DZAV_BUILD_BENCH=ON has it; --no-floor to go without)" >&2
  exit 2
fi
[[ -n "$compare" ]] && compare=$(realpath "$compare")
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
load() { cut -d' ' -f1 /proc/loadavg; }

start_xvfb() {  # WxH
  local first=${displays%-*} last=${displays#*-} n _
  # Displays picked at random from the range: others test on this machine too.
  for _ in $(seq 50); do
    n=$((first + RANDOM % (last - first + 1)))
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

row() { printf '%-10s %-5s %-14s %7s %9s %8s %8s %6s\n' "$@"; }

# XScreenSaver's hacks never run as root: as nobody then, in place (setpriv starts no process
# in between, so $! is the hack's own pid).
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi

# One hack on the root window for the run's time: prints "client server" CPU ticks.
run_hack() {  # name
  local x0 pid c x1
  x0=$(ticks "$xvfb_pid")
  HOME=/nonexistent "${as_user[@]}" "$hacks/$1" -root >/dev/null 2>&1 &
  pid=$!
  sleep "$seconds"
  c=$(ticks "$pid")
  x1=$(ticks "$xvfb_pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$c $((x1 - x0))"
}

# The CPU ticks of a process that stops by itself after the run's time, read until just before
# it ends.
ticks_at_end() {  # pid
  local c=0
  while kill -0 "$1" 2>/dev/null; do
    c=$(ticks "$1" 2>/dev/null || echo "$c")
    sleep 0.2
  done
  echo "$c"
}

# One zav on the root window for the run's time: prints "client server frames presented".
run_zav() {  # executable args...
  local x0 pid c x1 stats
  x0=$(ticks "$xvfb_pid")
  # shellcheck disable=SC2086
  "$@" --root --renderer "$renderer" --time "$scene_time" --stats --seconds "$seconds" 2>"$work/zav.err" &
  pid=$!
  c=$(ticks_at_end "$pid")
  wait "$pid" || { echo "screen_run: zav failed: $(cat "$work/zav.err")" >&2; exit 1; }
  x1=$(ticks "$xvfb_pid")
  stats=$(grep 'frames in' "$work/zav.err")
  echo "$c $((x1 - x0)) $(awk '{ print $1 }' <<<"$stats") $(awk '{ print $(NF - 1) }' <<<"$stats")"
}

# The floor on the root window for the run's time: prints "client server".
run_floor() {
  local x0 pid c x1
  x0=$(ticks "$xvfb_pid")
  "$floor" --replay "$work/rows" --seconds "$seconds" >"$work/floor.out" 2>&1 &
  pid=$!
  c=$(ticks_at_end "$pid")
  wait "$pid" || { echo "screen_run: the floor failed: $(cat "$work/floor.out")" >&2; exit 1; }
  x1=$(ticks "$xvfb_pid")
  echo "$c $((x1 - x0))"
}

checked() {  # size frames presented
  [[ $check -eq 1 ]] || return 0
  local want want_presented
  want=$(awk -v s="$seconds" -v m="$min" 'BEGIN { printf "%d", m / 100 * 56.42 * s }')
  want_presented=$(awk -v s="$seconds" -v m="$min_presented" 'BEGIN { printf "%d", m / 100 * 56.42 * s }')
  if [[ $2 -lt $want || $3 -lt $want_presented ]]; then
    echo "screen_run: $1: $2 frames, $3 presented; want $want and $want_presented" >&2
    status=1
  fi
}

status=0
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER
row size round client frames presented client "X server" load
for size in ${sizes//,/ }; do
  if [[ $use_floor -eq 1 ]]; then
    "$floor" --record "$work/rows" --size "$size" --seconds "$seconds" --time "$scene_time" ||
      { echo "screen_run: the floor's rows could not be recorded" >&2; exit 1; }
  fi
  start_xvfb "$size"
  for round in $(seq "$rounds"); do
    # shellcheck disable=SC2086
    read -r zc zx frames presented <<<"$(run_zav "$zav" $zav_args)"
    [[ -n $frames ]] || exit 1  # said why
    row "$size" "$round" zav "$frames" "$presented" "$(share "$zc" "$seconds")" \
      "$(share "$zx" "$seconds")" "$(load)"
    checked "$size" "$frames" "$presented"
    if [[ $use_floor -eq 1 ]]; then
      read -r fc fx <<<"$(run_floor)"
      [[ -n $fx ]] || exit 1
      row "$size" "$round" floor - - "$(share "$fc" "$seconds")" "$(share "$fx" "$seconds")" "$(load)"
      over() { awk -v a="$1" -v b="$2" -v p="$((fc + fx))" 'BEGIN { printf "%.2f", (a + b) / (p > 0 ? p : 1) }'; }
      echo "$size round $round: zav + X = $(over "$zc" "$zx") x the floor + X"
    fi
    if [[ -n "$compare" ]]; then
      # shellcheck disable=SC2086
      read -r cc cx cframes cpresented <<<"$(run_zav "$compare" $compare_args)"
      [[ -n $cframes ]] || exit 1
      row "$size" "$round" compared "$cframes" "$cpresented" "$(share "$cc" "$seconds")" \
        "$(share "$cx" "$seconds")" "$(load)"
    fi
    [[ $peers -eq 1 && -x "$hacks/popsquares" ]] || continue
    read -r pc px <<<"$(run_hack popsquares)"
    row "$size" "$round" popsquares - - "$(share "$pc" "$seconds")" "$(share "$px" "$seconds")" "$(load)"
    if [[ $metaballs -eq 1 && -x "$hacks/metaballs" ]]; then
      read -r mc mx <<<"$(run_hack metaballs)"
      row "$size" "$round" metaballs - - "$(share "$mc" "$seconds")" "$(share "$mx" "$seconds")" "$(load)"
    fi
    ratio() { awk -v a="$1" -v b="$2" -v p="$((pc + px))" 'BEGIN { printf "%.2f", (a + b) / (p > 0 ? p : 1) }'; }
    line="$size round $round: zav + X = $(ratio "$zc" "$zx") x popsquares + X"
    [[ -n "$compare" ]] && line+=", compared + X = $(ratio "$cc" "$cx") x"
    echo "$line"
  done
  stop_xvfb
done
exit $status
