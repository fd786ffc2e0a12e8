#!/usr/bin/env bash
# zav full screen on a 1920 x 1080 virtual X server with its default options (sharp scaling):
# a capture of the screen must equal area-weighted scaling of the picture on it, rebuilt from the
# centres of its pixels' footprints (tests/host/capture_check.cpp): within 3 per channel where
# zav scales into the window surface, within 20 where the GPU does (--renderer gpu: the next
# whole multiple, smoothed down; here on Mesa's software rasteriser, skipped where there is no
# OpenGL at all).
#
#   tests/host/e2e_sharp_capture.sh [path/to/zav] [path/to/capture_check]
#                                   (default build/zav build/tests/host/capture_check)
#
# Needs Xvfb, x11-utils and ImageMagick.
set -euo pipefail

zav=$(realpath "${1:-build/zav}")
check=$(realpath "${2:-build/tests/host/capture_check}")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "sharp capture: FAIL: $*" >&2; exit 1; }

# A free display, picked at random from a wide range: others test on this machine too.
display=""
for _ in $(seq 50); do
  n=$((300 + RANDOM % 600))
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || fail "no free X display number"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display: $(cat "$work/xvfb.log")"

# Full screen, daytime: the landscape's edges in every colour. The saver is stopped while the
# screen is read, so that no new picture comes in between.
capture() {  # renderer within
  "$zav" --fullscreen --renderer "$1" --time "1994-07-09 12:00:00" --seconds 20 2>"$work/zav.err" &
  zav_pid=$!
  pids+=("$zav_pid")
  sleep "${ZAV_E2E_SLOW_START:-3}"
  if ! kill -0 "$zav_pid" 2>/dev/null && [[ $1 == gpu ]] && grep -q "no GPU renderer" "$work/zav.err"; then
    echo "sharp capture: no OpenGL here, the GPU's path not checked: $(cat "$work/zav.err")"
    wait "$zav_pid" || true
    return
  fi
  kill -STOP "$zav_pid"
  sleep 0.3
  import -window root "$work/screen.png"
  kill -CONT "$zav_pid"
  kill "$zav_pid"
  local status=0
  wait "$zav_pid" || status=$?
  # After its shut-down zav ends by the signal.
  (( status == 143 )) || fail "$1: zav ended with status $status: $(cat "$work/zav.err")"
  "$check" "$work/screen.png" "$2" || fail "$1: the capture is not the area-weighted picture within $2"
}
capture surface 3
capture gpu 20
echo "sharp capture: ok"
