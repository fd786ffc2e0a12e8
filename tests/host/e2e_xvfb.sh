#!/usr/bin/env bash
# zav end to end under a virtual X server, started as a person or a screen-saver daemon starts
# it: in its own window, on the root window, and inside a window made for the test (also one
# that shrinks to a settings preview, and one destroyed under it). Every run must put the
# saver's picture on the screen (checked in a capture: its size and the sky's dawn colour at
# that moment) and end by itself or on input (--end-on-input) with status 0, or by SIGTERM or SIGINT after its
# shut-down.
#
#   tests/host/e2e_xvfb.sh [path/to/zav]      (default build/zav)
#
# Needs Xvfb, xdotool, xwininfo and xev (x11-utils), xlogo (x11-apps) and ImageMagick.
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

# ---- a virtual X server of our own (tests/host/own_xvfb.sh)
source "$(dirname "$0")/own_xvfb.sh"
start_own_xvfb "$work/xvfb.log" || fail "no X server could be started: $(cat "$work/xvfb.log")"
pids+=("$xvfb_pid")
export DISPLAY=$display
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER
note "Xvfb on $display"

now() { date +%s.%N; }

# How long a start-up may take, in seconds (more for a sanitizer build).
slow_start=${ZAV_E2E_SLOW_START:-1.5}

# The colour of one pixel of a capture, as RRGGBB.
pixel() {  # file x y
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#'
}
size() { identify -format '%wx%h' "$1"; }

# The sky in the first 255 frames is the dawn: palette entry 0 has red = blue = n after frame
# n, green 0, at tone 100 - (256 - n) / 8, and the display shows level (n >> 4) * tone / 100,
# times 17. A capture taken `age` seconds after the start may show any frame from the one at
# `age - slow_start` (a slow start-up) to the one at `age` (56.42 frames a second).
check_sky() {  # file x y age what
  local rgb red green blue
  rgb=$(pixel "$1" "$2" "$3")
  red=$((16#${rgb:0:2})); green=$((16#${rgb:2:2})); blue=$((16#${rgb:4:2}))
  local levels
  levels=$(awk -v age="$4" -v slow="$slow_start" 'BEGIN {
    hi = int(age * 56.42) + 2; lo = int((age - slow) * 56.42); if (lo < 0) lo = 0;
    for (n = lo; n <= hi && n < 255; n++) {
      tone = 100 - int((256 - n) / 8); l = int(int(n / 16) * tone / 100); seen[l * 17] = 1
    }
    for (v in seen) printf "%d ", v }')
  [[ $green -eq 0 && $red -eq $blue && $red -ge 17 ]] ||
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

# Waits for the process to end by itself within the limit; checks its status (0, or 128 + the
# signal's number for a run that a signal ended: zav ends by it after its shut-down).
expect_exit() {  # pid limit_seconds what [status]
  local deadline status want=${4:-0}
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
  [[ $status -eq $want ]] || fail "$3: exit status $status, not $want: $(cat "$work/zav.err")"
  note "$3: ended with status $status"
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
# The icon is set just after the window is made, which maps it: looked at until it is there.
for _ in $(seq 50); do
  xprop -id "$win" _NET_WM_ICON | grep -q "Icon (64 x 64)" && break
  sleep 0.05
done
xprop -id "$win" _NET_WM_ICON | grep -q "Icon (64 x 64)" || fail "window: no icon set"
wait_until "$t0" 2.0
age=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { printf "%.2f", n - s }')
import -window "$win" "$work/window.png"
[[ $(size "$work/window.png") == 1280x800 ]] || fail "window: capture is $(size "$work/window.png")"
check_picture "$work/window.png" window
check_sky "$work/window.png" 1270 4 "$age" window
# The renderer chosen by itself took the window surface (no GPU here): asking whether there is
# a GPU left no OpenGL behind in zav. (The sanitizer build's wrapper loads Mesa's driver from
# the start, see sanitized_zav.sh.)
if [[ -z ${ZAV_SANITIZED:-} ]] && grep -q -E 'libGL|_dri\.so|libgallium' "/proc/$zav_pid/maps"; then
  fail "window: OpenGL is loaded though the window surface draws"
fi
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
# Outside a daemon nobody clears the root window after zav: zav leaves it black, also when a
# signal from the terminal ended it.
root_black() {  # what
  import -window root "$work/root_after.png"
  [[ $(identify -format '%k' "$work/root_after.png") -eq 1 &&
     $(pixel "$work/root_after.png" 640 512) == 000000 ]] || fail "$1: the root window is not black at the end"
  note "$1: the root window black at the end"
}
root_black root
"$zav" --root --time "$start_time" 2>"$work/zav.err" &
zav_pid=$!
sleep 1
if ! kill -INT "$zav_pid" 2>/dev/null; then
  status=0
  wait "$zav_pid" || status=$?
  fail "root, SIGINT: zav ended by itself before the signal, status $status: $(cat "$work/zav.err")"
fi
expect_exit "$zav_pid" 2 "root, SIGINT" 130
root_black "root, SIGINT"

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
expect_exit "$zav_pid" 1 "SIGTERM in a daemon's window" 143

# ---- 5. the window destroyed under it: it notices and ends by itself
"$zav" --window-id "$target" 2>"$work/zav.err" &
zav_pid=$!
sleep 1.5
kill "$logo_pid"
expect_exit "$zav_pid" 3 "window destroyed under it"

# ---- 6. --fullscreen with no window manager still covers the screen (letterboxed 1280 x 800)
t0=$(now)
"$zav" --fullscreen --seconds 3 --time "$start_time" 2>"$work/zav.err" &
zav_pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name "Screen Saver Tesh Ver1.0" | head -1) ||
  fail "fullscreen: no window appeared"
geometry=$(xwininfo -id "$win" | awk '/-geometry/ { print $2 }')
[[ $geometry == 1280x1024+0+0 ]] || fail "fullscreen: the window is $geometry, not the screen"
wait_until "$t0" 2.0
age=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { printf "%.2f", n - s }')
import -window root "$work/fullscreen.png"
[[ $(pixel "$work/fullscreen.png" 640 50) == 000000 ]] || fail "fullscreen: no black bar above"
check_sky "$work/fullscreen.png" 1270 116 "$age" fullscreen
expect_exit "$zav_pid" 4 "fullscreen"

# ---- 6b. --end-on-input, as an idle tool starts it: a move of the pointer by a few pixels
#          leaves it running; a longer move, or a click, ends it with the full shut-down (the
#          screenshot and the closing line written), status 0
end_on_input() {  # what, then the xdotool command that should end the run
  local what=$1
  shift
  xdotool mousemove 640 512
  rm -f "$work/input.png"
  "$zav" --fullscreen --end-on-input --stats --screenshot "$work/input.png" 2>"$work/zav.err" &
  zav_pid=$!
  timeout 10 xdotool search --sync --onlyvisible --name "Screen Saver Tesh Ver1.0" >/dev/null ||
    fail "$what: no window appeared"
  xdotool mousemove 643 509
  sleep 1
  kill -0 "$zav_pid" 2>/dev/null || fail "$what: ended on a move of 3 pixels: $(cat "$work/zav.err")"
  "$@"
  expect_exit "$zav_pid" 2 "$what"
  grep -q "frames in .* presented" "$work/zav.err" || fail "$what: no closing line: $(cat "$work/zav.err")"
  [[ $(size "$work/input.png") == 640x400 ]] || fail "$what: no screenshot"
}
end_on_input "end on input: a pointer move" xdotool mousemove 660 512
end_on_input "end on input: a click" xdotool click 1

# ---- 7. --scale larger than the screen: the largest that fits, and one line saying so
"$zav" --scale 3 --seconds 1.5 2>"$work/zav.err" &
zav_pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name "Screen Saver Tesh Ver1.0" | head -1) ||
  fail "scale: no window appeared"
geometry=$(xwininfo -id "$win" | awk '/-geometry/ { print $2 }')
[[ $geometry == 1280x800* ]] || fail "scale: the window is $geometry, not at scale 2"
expect_exit "$zav_pid" 3 "scale 3 on a 1280x1024 screen"
[[ $(cat "$work/zav.err") == "zav: a window at scale 3 (1920x1200) is larger than the screen (1280x1024): scale 2" ]] ||
  fail "scale: standard error is not the one line: $(cat "$work/zav.err")"

# ---- 8. a window that takes input only: one line, status 1
if command -v python3 >/dev/null; then
  python3 - 5 >"$work/inputonly.id" <<'PY' &
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateWindow.restype = ctypes.c_ulong
x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
w = x.XCreateWindow(d, x.XDefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 2, None, 0, None)  # InputOnly
x.XMapWindow(d, w)
x.XFlush(d)
print("0x%x" % w, flush=True)
time.sleep(float(sys.argv[1]))
PY
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$work/inputonly.id" ]] && break; sleep 0.05; done
  status=0
  timeout 5 "$zav" --window-id "$(cat "$work/inputonly.id")" 2>"$work/zav.err" || status=$?
  [[ $status -eq 1 && $(wc -l <"$work/zav.err") -eq 1 ]] && grep -q "input only" "$work/zav.err" ||
    fail "input-only window: status $status, standard error: $(cat "$work/zav.err")"
  note "input-only window: $(cat "$work/zav.err")"
else
  note "input-only window: skipped (no python3)"
fi

# ---- 8b. a run that ends before its first frame (no pattern files): no window is mapped
mkdir -p "$work/empty"
xev -root -event substructure >"$work/xev.log" 2>&1 &
xev_pid=$!
pids+=("$xev_pid")
sleep 0.3
status=0
"$zav" --data "$work/empty" >/dev/null 2>"$work/zav.err" || status=$?
sleep 0.3
kill "$xev_pid" 2>/dev/null || true
grep -q "zav16.bft" "$work/zav.err" || fail "no data: no word of the missing file: $(cat "$work/zav.err")"
if grep -q MapNotify "$work/xev.log"; then fail "no data: a window was mapped"; fi
note "no data: status $status, no window mapped"

# ---- 8c. started without a session bus, as daemons and idle tools may start it: a window run
# and a root run start none (D-Bus would autolaunch one on this display, which outlives zav and
# makes ~/.dbus), and no process of the runs is left (found by a mark in their environment,
# which whatever they start inherits)
mkdir -p "$work/home"
mark="ZAV_E2E_RUN=nobus-$$-$RANDOM"
env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" "$mark" "$zav" --seconds 1.5 2>"$work/zav.err" &
expect_exit $! 4 "window, no session bus"
env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" "$mark" "$zav" --root --seconds 1.5 2>"$work/zav.err" &
expect_exit $! 4 "root, no session bus"
sleep 0.3
left=""
for pid in $(pgrep -u "$(id -u)" || true); do
  tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "$mark" &&
    left+=" $pid($(cat "/proc/$pid/comm" 2>/dev/null))"
done
[[ -z "$left" ]] || fail "no session bus: left behind:$left"
[[ ! -e "$work/home/.dbus" ]] || fail "no session bus: ~/.dbus was made"
command -v dbus-launch >/dev/null || note "no session bus: (dbus-launch is not installed here)"
note "no session bus: none started, nothing left behind"

# ---- 9. the X server goes away under it: a message naming the display, the screenshot
#         still written, status 1 (and no death by SIGPIPE). The last run: the server goes.
rm -f "$work/gone.png"
"$zav" --root --screenshot "$work/gone.png" 2>"$work/zav.err" &
zav_pid=$!
sleep 1.5
kill "$xvfb_pid"
status=0
for _ in $(seq 40); do kill -0 "$zav_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$zav_pid" 2>/dev/null && { kill -KILL "$zav_pid"; fail "server gone: zav still running 2 s later"; }
wait "$zav_pid" || status=$?
[[ $status -eq 1 ]] || fail "server gone: exit status $status: $(cat "$work/zav.err")"
grep -q "display $display" "$work/zav.err" || fail "server gone: no display named: $(cat "$work/zav.err")"
[[ $(identify -format '%wx%h' "$work/gone.png") == 640x400 ]] || fail "server gone: no screenshot"
note "server gone: $(cat "$work/zav.err"), status 1, screenshot written"

note "all end-to-end runs passed"
