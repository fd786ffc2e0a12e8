#!/usr/bin/env bash
# zav end to end on Wayland, through SDL's Wayland driver, with no X server: in a headless sway
# (pixman, no input devices) and in weston's headless backend, each run as a normal user in an
# XDG_RUNTIME_DIR of its own. Checked:
#   - a window with each renderer shows the saver (a grim capture in the sky's colours), and
#     its frames count as presented;
#   - full screen with the window surface on a 1920 x 1080 output equals area-weighted scaling
#     within 3 per channel (capture_check);
#   - --end-on-input full screen ends on a key (wtype's virtual keyboard), status 0;
#   - swayidle with a one-second timeout starts zav full screen, and a key ends it;
#   - with two outputs, full screen shows the saver on both;
#   - --root and --window-id say in one line that they need X11, status 1;
#   - weston's headless backend has no seat, where SDL 2.26 would crash: zav says so in one
#     line and ends with 1, no crash;
#   - runs without a session bus leave no process behind.
#   - --end-on-input outlasts a pointer move of 3 pixels and ends on a longer one and on a click,
#     through sway's virtual pointer (tests/host/wayland_pointer.c: a headless sway has no
#     pointer device, and no Debian tool drives that protocol).
#
#   tests/host/e2e_wayland.sh [path/to/zav] [path/to/capture_check]
#                             (default build/zav build/tests/host/capture_check)
#
# Needs sway, swayidle, grim, wtype, weston, ImageMagick and a C compiler. Run as root, the compositors and
# zav run as the user zavtest (made when missing), from copies (tests/host/wayland_session.sh).
set -euo pipefail

fail() { echo "e2e wayland: FAIL: $*" >&2; exit 1; }
note() { echo "e2e wayland: $*"; }

# shellcheck source=tests/host/wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
as_normal_user "$0" "${1:-build/zav}" "${2:-build/tests/host/capture_check}" \
  "$(dirname "$0")/wayland_pointer.c" -- \
  "${1:-build/zav}" "${2:-build/tests/host/capture_check}"

zav=$(realpath "${1:-build/zav}")
check=$(realpath "${2:-build/tests/host/capture_check}")
[[ -x "$zav" ]] || fail "no zav executable at $zav"
for tool in sway swaymsg swayidle grim wtype weston convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh --ci)"
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME=$work/home
mkdir "$HOME"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK SDL_VIDEODRIVER XSCREENSAVER_WINDOW DBUS_SESSION_BUS_ADDRESS

slow_start=${ZAV_E2E_SLOW_START:-2}

pixel() {  # file x y -> RRGGBB
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#'
}

# The saver's picture at (x, y) of a capture: the dawn's sky (red = blue, no green) there,
# and the landscape's colours besides it.
check_saver() {  # file x y what
  local rgb red green blue colours
  rgb=$(pixel "$1" "$2" "$3")
  red=$((16#${rgb:0:2})); green=$((16#${rgb:2:2})); blue=$((16#${rgb:4:2}))
  [[ $green -eq 0 && $red -eq $blue && $red -ge 17 ]] ||
    fail "$4: the sky at ($2,$3) is #$rgb, not the saver's dawn"
  colours=$(identify -format '%k' "$1")
  [[ $colours -ge 4 ]] || fail "$4: only $colours colours in the capture"
  note "$4: the saver on show (sky #$rgb, $colours colours)"
}

# After its shut-down on SIGTERM zav ends by the signal, as a process it ends does.
ended_by_term() {  # pid what err
  local status=0
  wait "$1" || status=$?
  [[ $status -eq 143 ]] || fail "$2: status $status after SIGTERM: $(cat "$3")"
}

wait_gone() {  # pid seconds
  local tries=$(($2 * 10))
  for _ in $(seq "$tries"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# This run's processes (they carry its runtime folder), but for the shells, the compositors and
# their own helpers; with a name, only those of that name.
ours() {  # [name]
  local pid comm
  for pid in $(pgrep -u "$(id -u)" ${1:+-x "$1"} || true); do
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    comm=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
    case "$comm" in sway|swaybg|swaybar|weston|weston-*|bash|sleep|grep|tr|pgrep|cat) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" &&
      echo "$pid"
  done
  return 0
}

# None of this run's processes may be left after a run.
check_nothing_left() {  # what
  local left
  left=$(ours | tr '\n' ' ')
  [[ -z "$left" ]] || fail "$1: left behind: $left($(for p in $left; do cat /proc/$p/comm; done | tr '\n' ' '))"
  [[ ! -e "$HOME/.dbus" ]] || fail "$1: ~/.dbus was made"
  note "$1: nothing left behind"
}

# ---- sway, headless, one 1920 x 1080 output
printf 'output HEADLESS-1 resolution 1920x1080 position 0 0\n' >"$work/sway.config"
start_headless_sway "$work/sway.config" "$work/sway.log" || fail "no sway"
pids+=("$sway_pid")
note "headless sway on $WAYLAND_DISPLAY"

# A window with each renderer: on show in a capture, its frames presented.
for renderer in surface gpu; do
  "$zav" --renderer "$renderer" --seconds 20 --stats 2>"$work/window.err" &
  zav_pid=$!
  pids+=("$zav_pid")
  sleep "$slow_start"
  kill -0 "$zav_pid" 2>/dev/null || fail "$renderer window: zav ended early: $(cat "$work/window.err")"
  grim "$work/window.png"
  check_saver "$work/window.png" 960 60 "$renderer window"
  kill "$zav_pid"
  ended_by_term "$zav_pid" "$renderer window" "$work/window.err"
  presented=$(grep -o '[0-9]* presented' "$work/window.err" | cut -d' ' -f1)
  [[ ${presented:-0} -gt 20 ]] || fail "$renderer window: $(tail -1 "$work/window.err")"
  note "$renderer window: $(tail -1 "$work/window.err")"
done
check_nothing_left "window runs"

# Full screen through the window surface, daytime, stopped while the screen is read.
"$zav" --fullscreen --renderer surface --time "1994-07-09 12:00:00" --seconds 20 2>"$work/full.err" &
zav_pid=$!
pids+=("$zav_pid")
sleep "$slow_start"
kill -STOP "$zav_pid"
sleep 0.3
grim "$work/full.png"
kill -CONT "$zav_pid"
kill "$zav_pid"
ended_by_term "$zav_pid" "full screen" "$work/full.err"
"$check" "$work/full.png" 3 || fail "full screen: the capture is not the area-weighted picture within 3"
note "full screen: area-weighted within 3 per channel"

# --end-on-input: a key from wtype's virtual keyboard (the first keyboard this sway has) ends it.
"$zav" --fullscreen --end-on-input --seconds 30 --stats 2>"$work/input.err" &
zav_pid=$!
pids+=("$zav_pid")
sleep "$slow_start"
kill -0 "$zav_pid" 2>/dev/null || fail "--end-on-input: zav ended before the key: $(cat "$work/input.err")"
wtype -s 300 -k space
wait_gone "$zav_pid" 5 || fail "--end-on-input: zav did not end on a key"
wait "$zav_pid" || fail "--end-on-input: status $?: $(cat "$work/input.err")"
note "--end-on-input: ended on a key, status 0 ($(tail -1 "$work/input.err"))"

# --end-on-input and the pointer: one virtual pointer for both runs, made before zav starts (a
# pointer that appears while zav runs is taken up in zav's own time, and moves sent before that
# are lost). It enters zav's surface where the cursor is; 3 pixels from there the run goes on,
# 60 pixels end it, and so does a click.
cc -O2 -o "$work/wayland_pointer" "$(dirname "$0")/wayland_pointer.c" -lwayland-client ||
  fail "cannot build tests/host/wayland_pointer.c"
coproc pointer { "$work/wayland_pointer"; }
pointer_pid=$pointer_PID
pids+=("$pointer_pid")
pointer_out=${pointer[0]} pointer_in=${pointer[1]}
reply=""
read -r -t 10 reply <&"$pointer_out" || true
[[ $reply == ready ]] || fail "the virtual pointer was not made"
pointer_step() {  # step: true once the compositor has taken it
  local answer=""
  echo "$1" >&"$pointer_in"
  read -r -t 10 answer <&"$pointer_out" || true
  [[ $answer == ok ]]
}
"$zav" --fullscreen --end-on-input --seconds 30 --stats 2>"$work/input.err" &
zav_pid=$!
pids+=("$zav_pid")
sleep "$slow_start"
{ pointer_step move:1,0 && pointer_step move:2,0; } || fail "the virtual pointer did not move"
sleep 0.5
kill -0 "$zav_pid" 2>/dev/null || fail "--end-on-input: a move of 3 pixels ended it"
pointer_step move:60,0 || fail "the virtual pointer did not move"
wait_gone "$zav_pid" 5 || fail "--end-on-input: zav did not end on a move of 60 pixels"
wait "$zav_pid" || fail "--end-on-input, pointer: status $?: $(cat "$work/input.err")"
"$zav" --fullscreen --end-on-input --seconds 30 --stats 2>"$work/input.err" &
zav_pid=$!
pids+=("$zav_pid")
sleep "$slow_start"
pointer_step click || fail "the virtual pointer did not click"
wait_gone "$zav_pid" 5 || fail "--end-on-input: zav did not end on a click"
wait "$zav_pid" || fail "--end-on-input, click: status $?: $(cat "$work/input.err")"
exec {pointer_in}>&-  # the end of its input: the pointer goes
wait "$pointer_pid" || fail "the virtual pointer ended with status $?"
note "--end-on-input: outlasted 3 pixels, ended on 60 and on a click, status 0"

# swayidle starts zav after a second without input; a key ends it.
swayidle -w timeout 1 "echo started >>'$work/idle.started'; '$zav' --fullscreen --end-on-input --stats 2>>'$work/idle.err'; echo \$? >>'$work/idle.status'" \
  >"$work/swayidle.log" 2>&1 &
idle_pid=$!
pids+=("$idle_pid")
for _ in $(seq 100); do [[ -s "$work/idle.started" ]] && break; sleep 0.1; done
[[ -s "$work/idle.started" ]] || fail "swayidle: zav did not start: $(cat "$work/swayidle.log")"
sleep "$slow_start"
[[ ! -s "$work/idle.status" ]] || fail "swayidle: zav ended before the key: $(cat "$work/idle.err")"
wtype -s 300 -k space
for _ in $(seq 50); do [[ -s "$work/idle.status" ]] && break; sleep 0.1; done
kill "$idle_pid"
wait "$idle_pid" 2>/dev/null || true
[[ -s "$work/idle.status" ]] || fail "swayidle: zav did not end on a key"
[[ $(head -1 "$work/idle.status") == 0 ]] || fail "swayidle: status $(head -1 "$work/idle.status"): $(cat "$work/idle.err")"
note "swayidle: started after 1 s idle, ended on a key, status 0"
# One more may have started after the key, a second later: this run's own zav are ended.
for pid in $(ours zav); do kill "$pid" 2>/dev/null || true; done
for pid in $(ours zav); do wait_gone "$pid" 5 || true; done

# --root and --window-id need X11.
for run in --root "--window-id 0x400001"; do
  status=0
  # shellcheck disable=SC2086
  "$zav" $run --frames 1 2>"$work/x11.err" || status=$?
  [[ $status -eq 1 ]] || fail "$run on Wayland: status $status"
  [[ $(wc -l <"$work/x11.err") -eq 1 ]] && grep -q "needs X11" "$work/x11.err" ||
    fail "$run on Wayland: $(cat "$work/x11.err")"
done
note "--root, --window-id: $(cat "$work/x11.err")"

# Two outputs: full screen covers both.
swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 1024x768 position 1920 0 >/dev/null
sleep 0.5
for renderer in surface gpu; do
  "$zav" --fullscreen --renderer "$renderer" --seconds 20 2>"$work/two.err" &
  zav_pid=$!
  pids+=("$zav_pid")
  sleep "$slow_start"
  grim -o HEADLESS-1 "$work/one.png"
  grim -o HEADLESS-2 "$work/two.png"
  kill "$zav_pid"
  ended_by_term "$zav_pid" "two outputs, $renderer" "$work/two.err"
  check_saver "$work/one.png" 960 200 "two outputs, $renderer, the first"
  check_saver "$work/two.png" 512 200 "two outputs, $renderer, the second (letterboxed)"
done
check_nothing_left "full-screen runs"

kill "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
unset SWAYSOCK

# ---- weston, headless: no seat
export WAYLAND_DISPLAY=zav-e2e-$RANDOM$RANDOM
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --width=1280 --height=800 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] && break; sleep 0.1; done
[[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] || fail "weston did not start: $(tail -5 "$work/weston.log")"
note "headless weston on $WAYLAND_DISPLAY"
for renderer in surface gpu; do
  status=0
  SDL_VIDEODRIVER=wayland "$zav" --renderer "$renderer" --seconds 3 2>"$work/weston.err" || status=$?
  [[ $status -eq 1 ]] || fail "weston, $renderer: status $status: $(cat "$work/weston.err")"
  [[ $(wc -l <"$work/weston.err") -eq 1 ]] && grep -q "^zav: cannot open a window: the Wayland compositor offers no seat" "$work/weston.err" ||
    fail "weston, $renderer: $(cat "$work/weston.err")"
done
note "weston: $(cat "$work/weston.err")"
check_nothing_left "weston runs"

note "ok"
