#!/usr/bin/env bash
# zav full screen on a headless sway (pixman, as a normal user) beside zav full screen on an
# Xvfb screen of the same size, in turns within the same run: the CPU of zav and of the display
# server (sway, Xvfb) over each run, as shares of one core, with the frames made and presented.
#
#   bench/wayland_run.sh [--zav path/to/zav] [--seconds 15] [--rounds 2] [--size 1920x1080]
#                        [--renderer surface]
#
# Run as root, sway and zav run as the user zavtest (made when missing) from copies
# (tests/host/wayland_session.sh).
set -euo pipefail

zav=build/zav seconds=15 rounds=2 size=1920x1080 renderer=surface
while [[ $# -gt 0 ]]; do
  case "$1" in
    --zav) zav=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --renderer) renderer=$2; shift 2 ;;
    *) echo "wayland_run: unknown option $1" >&2; exit 2 ;;
  esac
done

here=$(dirname "$0")
[[ -f $here/wayland_session.sh ]] || here=$here/../tests/host
# shellcheck source=tests/host/wayland_session.sh
source "$here/wayland_session.sh"
as_normal_user "$0" "$zav" -- --zav "$zav" --seconds "$seconds" --rounds "$rounds" --size "$size" \
  --renderer "$renderer"

zav=$(realpath "$zav")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK SDL_VIDEODRIVER
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user + system of a process

# zav full screen for the run's seconds, with the server's CPU over the same time.
measure() {  # label server_pid
  local before after zav_cpu line
  before=$(cpu_ticks "$2")
  /usr/bin/time -f '%U %S' -o "$work/time" "$zav" --fullscreen --renderer "$renderer" \
    --time "1994-07-09 12:00:00" --seconds "$seconds" --stats 2>"$work/zav.err"
  after=$(cpu_ticks "$2")
  zav_cpu=$(awk -v s="$seconds" '{ printf "%.1f", ($1 + $2) * 100 / s }' "$work/time")
  line=$(grep 'frames/s' "$work/zav.err" | tail -1)
  printf '%-6s zav %5s%%  server %5s%%  (%s)\n' "$1" "$zav_cpu" \
    "$(awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f", (a - b) * 100 / t / s }')" \
    "$line"
}

run_x() {
  local n display=""
  for _ in $(seq 50); do
    n=$((300 + RANDOM % 600))
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
  done
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
  sleep 0.5
  DISPLAY=$display measure X11 "$xvfb"
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
}

run_sway() (  # in a subshell: the sway's variables stay with it
  local runtime
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  printf 'output HEADLESS-1 resolution %s position 0 0\n' "$size" >"$runtime/config"
  export XDG_RUNTIME_DIR=$runtime
  start_headless_sway "$runtime/config" "$runtime/log"
  trap 'kill "$sway_pid" 2>/dev/null || true' EXIT
  sleep 0.5
  measure sway "$sway_pid"
  kill "$sway_pid"
  wait "$sway_pid" 2>/dev/null || true
  rm -rf "$runtime"
)

echo "zav --fullscreen --renderer $renderer, $size, ${seconds} s a run, load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  run_x
  run_sway
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
