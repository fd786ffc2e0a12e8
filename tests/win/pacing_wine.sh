#!/usr/bin/env bash
# The Windows build's pacing and CPU under Wine beside the Linux build, on one 1920 x 1080 Xvfb
# screen, the two runs alternated: each in a window at --scale 2 (1280 x 800), then full
# screen, for the same time, with its frames and presented pictures (--stats), its own CPU
# (user + system, a share of one core), and the X server's and wineserver's over the same run.
#
#   tests/win/pacing_wine.sh [build-win] [build/zav] [seconds=20] [rounds=2]
#
# A figure, not a test: nothing here fails on a slow machine.
set -euo pipefail

win=$(realpath "${1:-build-win}")
linux_zav=$(realpath "${2:-build/zav}")
seconds=${3:-20}
rounds=${4:-2}
fail() { echo "pacing: $*" >&2; exit 1; }
screen=1920x1080
source "$(dirname "$0")/wine_session.sh"
# One server of this prefix for every run, in the foreground of a process of ours, so that
# its CPU can be read.
wineserver -w
wineserver -f -p &
server=$!
pids+=($server)
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
share() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.1f%%", 100 * t / hz / s}'; }

measure() {  # label command...
  local label=$1
  shift
  local x0 w0 x1 w1
  x0=$(ticks $xvfb)
  w0=$(ticks "${server:-0}")
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" --seconds "$seconds" --stats 2>"$work/err" >/dev/null
  x1=$(ticks $xvfb)
  w1=$(ticks "${server:-0}")
  local cpu
  cpu=$(awk '{printf "%.1f%%", 100 * ($1 + $2) / '"$seconds"'}' "$work/time")
  printf '%-20s %-48s zav %s, X %s, wineserver %s\n' "$label" "$(grep frames "$work/err" | tr -d '\r')" \
    "$cpu" "$(share $((x1 - x0)))" "$(share $((w1 - w0)))"
}

echo "pacing: ${seconds} s a run on a 1920 x 1080 Xvfb, want $(awk -v s="$seconds" 'BEGIN {printf "%.0f", s * 56.42}') frames"
for mode in window fullscreen; do
  options=()
  [[ $mode == fullscreen ]] && options=(--fullscreen)
  for round in $(seq "$rounds"); do
    measure "windows, $mode" wine "$win/zav.scr" "${options[@]}"
    measure "linux, $mode" "$linux_zav" "${options[@]}"
  done
done
