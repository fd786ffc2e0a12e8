#!/usr/bin/env bash
# zav end to end under a virtual X server, started as a person or a screen-saver daemon starts
# it: in its own window, on the root window, and inside a window made for the test (also one
# that shrinks to a settings preview, and one destroyed under it). Every run must put the
# saver's picture on the screen (checked in a capture: its size and the sky's dawn colour at
# that moment) and end by itself, or on SIGTERM, with status 0.
#
#   tests/host/e2e_xvfb.sh [path/to/zav]      (default build/zav)
#
# Needs Xvfb, xdotool, xwininfo (x11-utils), xlogo (x11-apps) and ImageMagick.
set -euo pipefail

zav=$(realpath "${1:-build/zav}")
[[ -x "$zav" ]] || { echo "e2e: no zav executable at $zav" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
note() { echo "e2e: $*"; }

# ---- a virtual X server on a free display
display=""
for n in $(seq 91 140); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || fail "no free X display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display: $(cat "$work/xvfb.log")"
note "Xvfb on $display"

now() { date +%s.%N; }

# The colour of one pixel of a capture, as RRGGBB.
pixel() {  # file x y
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#'
}
size() { identify -format '%wx%h' "$1"; }

# The sky in the first 255 frames is the dawn: palette entry 0 has red = blue = n after frame
# n, green 0, at tone 100 - (256 - n) / 8, and the display shows level (n >> 4) * tone / 100,
# times 17. A capture taken `age` seconds after the start may show any frame from the one at
# `age - 1.5` (a slow start-up) to the one at `age` (56.42 frames a second).
check_sky() {  # file x y age what
  local rgb red green blue
  rgb=$(pixel "$1" "$2" "$3")
  red=$((16#${rgb:0:2})); green=$((16#${rgb:2:2})); blue=$((16#${rgb:4:2}))
  local levels
  levels=$(awk -v age="$4" 'BEGIN {
    hi = int(age * 56.42) + 2; lo = int((age - 1.5) * 56.42); if (lo < 0) lo = 0;
    for (n = lo; n <= hi && n < 255; n++) {
      tone = 100 - int((256 - n) / 8); l = int(int(n / 16) * tone / 100); seen[l * 17] = 1
    }
    for (v in seen) printf "%d ", v }')
  [[ $green -eq 0 && $red -eq $blue && $red -ge 34 ]] ||
    fail "$5: the sky at ($2,$3) is #$rgb, not the dawn's magenta"
  [[ " $levels " == *" $red "* ]] ||
    fail "$5: the sky at ($2,$3) is #$rgb after ${4}s; expected red = blue in { $levels}"
  note "$5: sky #$rgb after ${4}s"
}

# The sky and the landscape's three colours at least: a picture, not a plain fill.
check_picture() {  # file what
  local colours
  colours=$(identify -format '%k' "$1")
  [[ $colours -ge 4 ]] || fail "$2: only $colours colours in the capture"
}

# Waits for the process to end by itself within the limit; checks its status.
expect_exit() {  # pid limit_seconds what
  local deadline status
  deadline=$(awk -v t="$(now)" -v l="$2" 'BEGIN { printf "%.3f", t + l }')
  while kill -0 "$1" 2>/dev/null; do
    if awk -v t="$(now)" -v d="$deadline" 'BEGIN { exit !(t > d) }'; then
      kill -KILL "$1" 2>/dev/null || true
      fail "$3: still running after $2 s"
    fi
    sleep 0.05
  done
  status=0
  wait "$1" || status=$?
  [[ $status -eq 0 ]] || fail "$3: exit status $status: $(cat "$work/zav.err")"
  note "$3: ended with status 0"
}

wait_until() {  # start_time seconds
  local t
  t=$(awk -v s="$1" -v d="$2" -v n="$(now)" 'BEGIN { w = s + d - n; printf "%.3f", (w > 0 ? w : 0) }')
  sleep "$t"
}

start_time="1993-04-01 12:00:00"

# ---- 1. its own window: zav --seconds 3
t0=$(now)
"$zav" --seconds 3 --time "$start_time" 2>"$work/zav.err" &
zav_pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name "Screen Saver Tesh Ver1.0" | head -1) ||
  fail "window: no window appeared"
wait_until "$t0" 2.0
age=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { printf "%.2f", n - s }')
import -window "$win" "$work/window.png"
[[ $(size "$work/window.png") == 1280x800 ]] || fail "window: capture is $(size "$work/window.png")"
check_picture "$work/window.png" window
check_sky "$work/window.png" 1270 4 "$age" window
expect_exit "$zav_pid" 4 "window"

# ---- 1b. its own window destroyed by another client: it notices and ends with its shut-down
"$zav" 2>"$work/zav.err" &
zav_pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name "Screen Saver Tesh Ver1.0" | head -1) ||
  fail "window closed: no window appeared"
sleep 0.5
xdotool windowclose "$win"
expect_exit "$zav_pid" 2 "its window destroyed"

# ---- 2. the root window: zav --root --seconds 3 (5:4 screen: letterboxed 1280 x 800 at line 112)
t0=$(now)
"$zav" --root --seconds 3 --time "$start_time" 2>"$work/zav.err" &
zav_pid=$!
wait_until "$t0" 2.0
age=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { printf "%.2f", n - s }')
import -window root "$work/root.png"
[[ $(size "$work/root.png") == 1280x1024 ]] || fail "root: capture is $(size "$work/root.png")"
[[ $(pixel "$work/root.png" 640 50) == 000000 ]] || fail "root: no black bar above the picture"
check_picture "$work/root.png" root
check_sky "$work/root.png" 1270 116 "$age" root
expect_exit "$zav_pid" 4 "root"

# ---- 3. a window made for the test: zav --window-id, then the window shrinks to a preview
xlogo -geometry 800x500+0+0 >/dev/null 2>&1 &
logo_pid=$!
pids+=("$logo_pid")
shell=$(timeout 10 xdotool search --sync --onlyvisible --class xlogo | head -1) ||
  fail "window-id: the test window did not appear"
# Draw into the logo widget's window, which covers the whole of xlogo's top window.
target=$(xwininfo -children -id "$shell" | awk '/^ +0x[0-9a-f]+ / { print $1; exit }')
[[ -n "$target" ]] || target=$shell
t0=$(now)
"$zav" --window-id "$target" --seconds 4 --time "$start_time" 2>"$work/zav.err" &
zav_pid=$!
wait_until "$t0" 1.8
age=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { printf "%.2f", n - s }')
import -window "$target" "$work/id.png"
[[ $(size "$work/id.png") == 800x500 ]] || fail "window-id: capture is $(size "$work/id.png")"
check_picture "$work/id.png" window-id
check_sky "$work/id.png" 795 3 "$age" "window-id"
xdotool windowsize "$shell" 320 200
wait_until "$t0" 2.6
age=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { printf "%.2f", n - s }')
import -window "$target" "$work/preview.png"
[[ $(size "$work/preview.png") == 320x200 ]] || fail "preview: capture is $(size "$work/preview.png")"
check_sky "$work/preview.png" 317 1 "$age" "preview (320x200)"
expect_exit "$zav_pid" 4 "window-id"

# ---- 4. as a daemon stops it: XSCREENSAVER_WINDOW with --root, then SIGTERM
XSCREENSAVER_WINDOW=$target "$zav" --root 2>"$work/zav.err" &
zav_pid=$!
sleep 1.5
kill -TERM "$zav_pid"
expect_exit "$zav_pid" 1 "SIGTERM in a daemon's window"

# ---- 5. the window destroyed under it: it notices and ends by itself
"$zav" --window-id "$target" 2>"$work/zav.err" &
zav_pid=$!
sleep 1.5
kill "$logo_pid"
expect_exit "$zav_pid" 3 "window destroyed under it"

note "all end-to-end runs passed"
