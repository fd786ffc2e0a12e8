#!/usr/bin/env bash
# zav against the faults that a screen-saver daemon, a desktop and a user's shell make, each at
# several moments of its start-up and with both renderers:
#   1  the daemon's window destroyed while zav starts
#   2  the X server killed while zav starts
#   3  the same, then SIGTERM while zav may still be waiting on the dead server
#   4  the X server frozen (SIGSTOP), then SIGTERM
#   5  the X server gone just after the start, SIGTERM soon after
#   6  standard output a full pipe that nobody reads, then SIGTERM
#   7  standard output a closed pipe, or a full disk (--help, --version too)
#   8  the data lookup against drive A: (links in ~/.local/share/zav, a good set further on)
#   9  a storm of SIGTERM, 50,000 a second and more for 3 s (tests/host/signal_storm.c)
#  10  a display that never answers (the X server stopped before zav starts, a socket that takes
#      the connection and says nothing): the run's limit ends it with status 1, saying so
#  11  xkill of zav's window: the window named as gone, not the X server, which is still up
#  12  --root while xrandr turns the screen's output off: zav draws on to its limit
#  13  the GPU asked for under an address-space limit that leaves no room for the GL driver:
#      the driver's failure named (not a window gone), the screenshot written
#  14  xdotool windowsize 32767 x 32767: the GPU's path says it cannot draw that, the window
#      surface draws on. The GL driver draws into a child window that zav sizes only after
#      checking the size, so a resize that lands while a picture is being drawn never reaches it
#  15  a window run under address-space limits from the least at which a run without a window
#      writes its screenshot up to 20 MB more: each ends in zav's words with its screenshot
# Every run must end with zav's own words: status 0 or 1 (or, after its shut-down, by the
# termination signal sent), never a death by another signal, no Xlib
# message of its own, a line of zav's on standard error when the status is 1, the end within
# 1 s of SIGTERM, and the screenshot written. The moments count from zav's main(), where it
# starts to catch SIGTERM.
#
#   tests/host/e2e_faults.sh [path/to/zav [fault numbers...]]   (default build/zav, 1 to 15)
#
# Needs Xvfb, xeyes (x11-apps), xdpyinfo and xwininfo (x11-utils), and a C compiler. It starts its own X servers
# on display numbers picked at random and its own xeyes, and ends only those.
set -uo pipefail

zav=$(realpath "${1:-build/zav}")
shift
faults=("${@:-1 2 3 4 5 6 7 8 9 10 11 12 13 14 15}")
faults=(${faults[*]})
[[ -x "$zav" ]] || { echo "faults: no zav executable at $zav" >&2; exit 1; }
data_dir=$(dirname "$zav")
work=$(mktemp -d)
# At the end, whatever this script started and is still running (X servers, xeyes, zav): its
# own jobs, each still a child of this shell (not a number that another process has since).
cleanup() {
  local pid
  for pid in $(jobs -p); do
    [[ $(awk '{ print $4 }' "/proc/$pid/stat" 2>/dev/null) == "$$" ]] || continue
    kill -CONT "$pid" 2>/dev/null
    kill -KILL "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
runs=0
fail() { echo "faults: FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "faults: $*"; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }
sleep_ms() { sleep "$(awk -v m="$1" 'BEGIN { printf "%.3f", m / 1000 }')"; }

unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER
export LP_NUM_THREADS=1  # Mesa's software GL: one thread, leaving a core to the machine

# ---- X servers of our own, on a display number picked at random from a wide range
x_pid=""
x_display=""
start_x() {
  local n try
  for try in $(seq 20); do
    n=$(( 1000 + (RANDOM * 32768 + RANDOM) % 59000 ))
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    x_pid=$!
    local i
    for i in $(seq 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        x_display=":$n"
        export DISPLAY=$x_display
        return 0
      fi
      kill -0 "$x_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$x_pid" 2>/dev/null
    wait "$x_pid" 2>/dev/null
  done
  echo "faults: no X server could be started: $(cat "$work/xvfb.log")" >&2
  exit 1
}
stop_x() {
  [[ -n "$x_pid" ]] || return 0
  kill -CONT "$x_pid" 2>/dev/null
  kill -KILL "$x_pid" 2>/dev/null
  wait "$x_pid" 2>/dev/null
  x_pid=""
}

# ---- one run of zav
# start_zav NAME [args...]: zav in the background, its standard output and error in files, its
# screenshot in $work/NAME.png; stdout goes where $zav_out says (a file by default).
zav_pid=""
run_name=""
zav_out=""
start_zav() {
  run_name=$1
  shift
  rm -f "$work/$run_name.png"
  if [[ -n "$zav_out" ]]; then
    "$zav" --screenshot "$work/$run_name.png" "$@" >&"$zav_out" 2>"$work/$run_name.err" &
  else
    "$zav" --screenshot "$work/$run_name.png" "$@" >"$work/$run_name.out" 2>"$work/$run_name.err" &
  fi
  zav_pid=$!
  runs=$((runs + 1))
  # The moments count from zav's main(), which catches SIGTERM first of all: before it, a
  # signal ends any process (a sanitizer build takes a while to get there).
  local i mask
  for i in $(seq 400); do
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$zav_pid/status" 2>/dev/null)
    [[ -n "$mask" ]] && (( (16#$mask >> 14) & 1 )) && break
    kill -0 "$zav_pid" 2>/dev/null || break
    sleep 0.005
  done
}

# Waits up to LIMIT ms for zav to end; true when it did.
ended_within() {  # limit_ms
  local deadline=$(( $(ms) + $1 ))
  while kill -0 "$zav_pid" 2>/dev/null; do
    (( $(ms) > deadline )) && return 1
    sleep 0.01
  done
  return 0
}

# terminate [SIGNAL]: SIGTERM (or SIGINT, SIGHUP), and zav must be gone within 1 s.
terminate() {
  local signal=${1:-TERM}
  kill -0 "$zav_pid" 2>/dev/null || return 0
  local t0
  t0=$(ms)
  kill "-$signal" "$zav_pid" 2>/dev/null
  sent_signal=$(kill -l "$signal")
  if ! ended_within 3000; then
    kill -KILL "$zav_pid" 2>/dev/null
    fail "$run_name: still running 3 s after SIG$signal"
    return
  fi
  local took=$(( $(ms) - t0 ))
  (( took <= 1000 )) || fail "$run_name: ended $took ms after SIG$signal"
  term_note="$took ms after SIG$signal"
}

# finish [allowed statuses]: collects the status and checks the run.
finish() {
  local allowed=${1:-"0 1"} status=0
  wait "$zav_pid"
  status=$?
  local err="$work/$run_name.err" what=""
  # A run that the signal sent ended well ends by it, after its shut-down.
  if [[ -n "$sent_signal" ]] && (( status == 128 + sent_signal )); then
    status=0
    term_note+=", by it"
  fi
  sent_signal=""
  if (( status > 128 && status != 255 )); then
    fail "$run_name: killed by signal $((status - 128)): $(tr '\n' '|' <"$err")"
  elif [[ " $allowed " != *" $status "* ]]; then
    fail "$run_name: status $status, not one of $allowed: $(tr '\n' '|' <"$err")"
  fi
  if grep -qE '^(X Error|X connection to|XIO: |Xlib: |  Major opcode)' "$err"; then
    fail "$run_name: Xlib's own message: $(tr '\n' '|' <"$err")"
  fi
  if (( status == 1 )) && ! grep -q '^zav: ' "$err"; then
    fail "$run_name: status 1 without a line of zav's: $(tr '\n' '|' <"$err")"
  fi
  local shot="$work/$run_name.png"
  if [[ ! -s "$shot" ]] || [[ $(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    fail "$run_name: no screenshot"
  fi
  # Nothing of zav's stays behind (such as a child that asks for the GPU).
  local left=""
  for _ in $(seq 50); do
    left=$(pgrep -f -- "--screenshot $work/$run_name.png")
    [[ -z "$left" ]] && break
    sleep 0.01
  done
  if [[ -n "$left" ]]; then
    fail "$run_name: left processes behind: $left"
    kill -KILL $left 2>/dev/null
  fi
  what=$(grep '^zav: ' "$err" | head -2 | tr '\n' ' ')
  note "$run_name: status $status${term_note:+, $term_note}${what:+: $what}"
  term_note=""
}
term_note=""
sent_signal=""

renderers=(surface gpu auto)

# window_named NAME -children|-tree: sets window to the id of the first window named NAME among
# the root's children (-children) or anywhere below it (-tree), once it shows; false, window
# empty, when none has within 4 s.
window_named() {
  window=""
  for _ in $(seq 200); do
    window=$(xwininfo -root "$2" 2>/dev/null | awk -v name="\"$1\"" 'index($0, name) { print $1; exit }')
    [[ -n "$window" ]] && return 0
    sleep 0.02
  done
  return 1
}

# ---- 1. the daemon's window destroyed while zav starts
fault_1() {
  start_x
  for renderer in "${renderers[@]}"; do
    for delay in 40 80 120; do
      xeyes -geometry 300x200+0+0 >/dev/null 2>&1 &
      eyes_pid=$!
      window_named xeyes -children || { fail "1: xeyes showed no window"; kill "$eyes_pid"; continue; }
      start_zav "1-window-destroyed-${delay}ms-$renderer" --window-id "$window" --renderer "$renderer" --seconds 3
      sleep_ms "$delay"
      kill -KILL "$eyes_pid" 2>/dev/null
      wait "$eyes_pid" 2>/dev/null
      ended_within 1500 || terminate
      finish
    done
  done
  stop_x
}

# ---- 2. the X server killed while zav starts: zav ends by itself
fault_2() {
  for renderer in "${renderers[@]}"; do
    for delay in 30 50 70 90 130; do
      start_x
      start_zav "2-server-killed-${delay}ms-$renderer" --renderer "$renderer" --seconds 5
      sleep_ms "$delay"
      stop_x
      ended_within 1500 || { fail "$run_name: still running 1.5 s after the server went"; terminate; }
      finish
    done
  done
  start_x
  start_zav "2-server-killed-70ms-root" --root --seconds 5
  sleep_ms 70
  stop_x
  ended_within 1500 || { fail "$run_name: still running 1.5 s after the server went"; terminate; }
  finish
}

# ---- 3. the same, and SIGTERM 100 ms later, while zav may still be busy with the dead server
# server_gone_then_sigterm FAULT DELAYS...
server_gone_then_sigterm() {
  local fault=$1
  shift
  for renderer in "${renderers[@]}"; do
    for delay in "$@"; do
      start_x
      start_zav "$fault-server-gone-${delay}ms-$renderer-sigterm" --renderer "$renderer" --seconds 10
      sleep_ms "$delay"
      stop_x
      sleep 0.1
      terminate
      finish
    done
  done
}
fault_3() { server_gone_then_sigterm 3 60 70 80; }

# ---- 4. the X server frozen, then SIGTERM 300 ms later (SIGINT with the automatic renderer,
#         SIGHUP on the root window)
fault_4() {
  local signal
  for renderer in "${renderers[@]}"; do
    signal=TERM
    [[ $renderer == auto ]] && signal=INT
    for delay in 20 80 150 1500; do
      start_x
      start_zav "4-server-frozen-${delay}ms-$renderer" --renderer "$renderer" --seconds 10
      sleep_ms "$delay"
      kill -STOP "$x_pid"
      sleep 0.3
      terminate "$signal"
      finish
      stop_x
    done
  done
  start_x
  start_zav "4-server-frozen-1500ms-root" --root --seconds 10
  sleep 1.5
  kill -STOP "$x_pid"
  sleep 0.3
  terminate HUP
  finish
  stop_x
}

# ---- 5. the X server gone 20 to 50 ms after the start, SIGTERM 100 ms later
fault_5() { server_gone_then_sigterm 5 20 50; }

# ---- 6. standard output a full pipe that nobody reads: the usage text cannot get out
fault_6() {
  mkfifo "$work/pipe"
  exec {pipe_keep}<>"$work/pipe"  # a reader that never reads
  exec {pipe_full}>"$work/pipe"
  timeout 0.5 cat /dev/zero >&"$pipe_full"
  zav_out=$pipe_full
  for delay in 20 80 150; do
    start_zav "6-stdout-full-${delay}ms" --headless /Q
    sleep_ms "$delay"
    terminate
    finish 1
  done
  start_x
  start_zav "6-stdout-full-80ms-gpu" --renderer gpu /Q
  sleep_ms 80
  terminate
  finish 1
  stop_x
  zav_out=""
  exec {pipe_full}>&- {pipe_keep}<&-
  rm -f "$work/pipe"
}

# ---- 7. standard output a closed pipe (the data spoilt: the program's error, the hint), or a
#         full disk
fault_7() {
  mkdir -p "$work/spoilt"
  for f in "$data_dir"/zav*.bft; do cp "$f" "$work/spoilt/"; done
  head -c 100 "$data_dir/zav48.bft" >"$work/spoilt/zav48.bft"
  mkfifo "$work/pipe"
  exec {pipe_read}<>"$work/pipe"
  exec {pipe_closed}>"$work/pipe"
  exec {pipe_read}<&-  # no reader left: a write gives EPIPE
  zav_out=$pipe_closed
  start_zav "7-stdout-closed-headless" --headless --data "$work/spoilt"
  ended_within 5000 || terminate
  finish 1
  grep -q '^zav: drive A: is ' "$work/$run_name.err" || fail "$run_name: no hint: $(cat "$work/$run_name.err")"
  start_x
  start_zav "7-stdout-closed-window" --data "$work/spoilt"
  ended_within 5000 || terminate
  finish 1
  grep -q '^zav: drive A: is ' "$work/$run_name.err" || fail "$run_name: no hint: $(cat "$work/$run_name.err")"
  stop_x
  for option in --help --version; do
    runs=$((runs + 1))
    status=0
    "$zav" "$option" >&"$pipe_closed" 2>"$work/closed$option.err" || status=$?
    [[ $status -eq 1 ]] && grep -q '^zav: ' "$work/closed$option.err" ||
      fail "$option into a closed pipe: status $status: $(cat "$work/closed$option.err")"
    note "$option into a closed pipe: status $status: $(cat "$work/closed$option.err")"
    status=0
    "$zav" "$option" >/dev/full 2>"$work/full$option.err" || status=$?
    [[ $status -eq 1 ]] && grep -q '^zav: ' "$work/full$option.err" ||
      fail "$option >/dev/full: status $status: $(cat "$work/full$option.err")"
    note "$option >/dev/full: status $status: $(cat "$work/full$option.err")"
  done
  zav_out=""
  exec {pipe_closed}>&-
}

# ---- 8. the lookup and drive A: agree: a folder of links (which the drive refuses) is passed
#         over for a good set further on; upper-case names are taken as the drive takes them
fault_8() {
  mkdir -p "$work/bin" "$work/home/zav" "$work/sys1/zav" "$work/sys2/zav"
  cp "$zav" "$work/bin/zav"  # a folder of its own that holds no set
  local f
  for f in "$data_dir"/zav*.bft; do
    ln -sf "$f" "$work/home/zav/"
    cp "$f" "$work/sys2/zav/"
  done
  local real_zav=$zav
  zav=$work/bin/zav
  XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/sys1:$work/sys2 \
    start_zav "8-links-at-home" --headless --fast --frames 30
  ended_within 5000 || terminate
  finish 0
  grep -q "^zav: the pattern files in $work/home/zav are passed over: .*symbolic link" "$work/$run_name.err" ||
    fail "$run_name: the set of links passed over without a word: $(cat "$work/$run_name.err")"
  rm -f "$work/home/zav/"*
  for f in "$data_dir"/zav*.bft; do
    local name
    name=$(basename "$f")
    cp "$f" "$work/home/zav/${name^^}"
  done
  XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/sys1 \
    start_zav "8-upper-case-at-home" --headless --fast --frames 30
  ended_within 5000 || terminate
  finish 0
  # No set anywhere: every folder tried is named, and --data.
  rm -f "$work/home/zav/"*
  XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/sys1 \
    start_zav "8-no-set-anywhere" --headless --fast --frames 30
  ended_within 5000 || terminate
  if grep -q "^zav: no folder holds the pattern files" "$work/$run_name.err"; then
    grep -q "^zav: no folder holds the pattern files (looked in $work/bin, $work/home/zav, $work/sys1/zav, .*); --data FOLDER" \
      "$work/$run_name.err" || fail "$run_name: not every folder named: $(cat "$work/$run_name.err")"
    finish 1
  else
    note "$run_name: a set installed on this machine was found"
    finish 0
  fi
  zav=$real_zav
}

# ---- 9. SIGTERM as fast as a loop sends it, for 3 s: zav ends within 1 s of the first
storm_run() {  # name args...
  local name=$1
  shift
  start_zav "$name" "$@"
  sleep 0.3
  local report
  report=$("$work/signal_storm" "$zav_pid" 3)
  sent_signal=$(kill -l TERM)
  local rate ended
  rate=$(awk '{ print $6 }' <<<"$report")
  ended=$(awk '/ended after/ { print $(NF - 1) }' <<<"$report")
  (( rate >= 50000 )) || fail "$run_name: the storm was only $rate signals a second"
  if [[ -z "$ended" ]]; then
    fail "$run_name: still running after 3 s of the storm"
    terminate KILL
  elif (( ended > 1000 )); then
    fail "$run_name: ended $ended ms after the storm began"
  fi
  term_note="storm: $report"
  finish
}
fault_9() {
  cc -O2 -o "$work/signal_storm" "$(dirname "$0")/signal_storm.c" ||
    { fail "9: signal_storm.c does not build"; return; }
  storm_run "9-storm-headless" --headless --seconds 5
  start_x
  local renderer
  for renderer in surface gpu; do
    storm_run "9-storm-window-$renderer" --renderer "$renderer" --seconds 5
  done
  stop_x
}

# ---- 10. a display that never answers: --seconds ends the run within 1 s of the limit, and
#          --frames (which cannot be counted without the window) once the display has been
#          waited for 10 s; either says that the display does not answer
mute_run() {  # name limit_ms args...
  local name=$1 limit=$2
  shift 2
  local t0
  t0=$(ms)
  start_zav "$name" "$@"
  if ended_within $((limit + 3000)); then
    local took=$(( $(ms) - t0 ))
    (( took <= limit + 1000 )) || fail "$run_name: ended $took ms after the start, the limit $limit ms"
    term_note="ended after $took ms"
  else
    fail "$run_name: still running $((limit + 3000)) ms after the start"
    terminate
  fi
  finish 1
  grep -q "^zav: the X server of display $DISPLAY does not answer" "$work/$run_name.err" ||
    fail "$run_name: not said that the server does not answer: $(cat "$work/$run_name.err")"
}
fault_10() {
  local renderer
  start_x
  kill -STOP "$x_pid"
  for renderer in surface gpu auto; do
    mute_run "10-server-stopped-$renderer" 2000 --renderer "$renderer" --seconds 2
  done
  stop_x
  # A socket of a display number nobody uses, which takes the connection and never answers.
  local n
  for _ in $(seq 20); do
    n=$(( 1000 + (RANDOM * 32768 + RANDOM) % 59000 ))
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || break
  done
  python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$n" &
  local mute_pid=$!
  sleep 0.3
  DISPLAY=:$n
  export DISPLAY
  mute_run "10-socket-mute-seconds" 2000 --seconds 2
  mute_run "10-socket-mute-frames" 10000 --frames 10
  kill "$mute_pid"
  wait "$mute_pid" 2>/dev/null
}

# Sets window to the id of zav's own window once it is on show (and a moment later, so that it
# has been drawn in); empty, and the run failed, when none shows within 4 s.
find_zav_window() {
  window_named "Screen Saver Tesh Ver1.0" -tree || fail "$run_name: no window"
  sleep 0.3
}

# ---- 11. xkill of zav's window: the server cuts zav's connection and stays up
fault_11() {
  local renderer window
  start_x
  for renderer in surface gpu; do
    start_zav "11-xkill-$renderer" --renderer "$renderer" --seconds 10
    find_zav_window
    xkill -id "$window" >/dev/null 2>&1
    ended_within 1500 || { fail "$run_name: still running 1.5 s after xkill"; terminate; }
    finish 1
    grep -q "^zav: the window went away" "$work/$run_name.err" ||
      fail "$run_name: the window not named as gone: $(cat "$work/$run_name.err")"
  done
  stop_x
}

# ---- 12. --root, and xrandr turns the output off (Xvfb refuses, after telling its clients of
#          the screens): the root window is still there, and zav draws on until its limit
fault_12() {
  local renderer
  for renderer in surface gpu; do
    start_x  # a server of its own each time: the output stays off
    start_zav "12-root-xrandr-$renderer" --root --renderer "$renderer" --seconds 3
    sleep 1
    xrandr --output screen --off >/dev/null 2>&1
    sleep 1
    kill -0 "$zav_pid" 2>/dev/null || fail "$run_name: ended by itself 1 s after xrandr"
    ended_within 3000 || { fail "$run_name: still running past its limit"; terminate; }
    finish 0
    stop_x
  done
}

# ---- 13. ulimit -v with the GPU: the GL driver cannot be loaded
fault_13() {
  start_x
  runs=$((runs + 1))
  run_name="13-gpu-under-ulimit-v"
  local status=0
  (ulimit -v 200000; exec "$zav" --renderer gpu --seconds 2 --screenshot "$work/$run_name.png") \
    >/dev/null 2>"$work/$run_name.err" || status=$?
  if (( status == 0 )); then
    note "$run_name: the GPU's driver found room here"
  elif ! grep -q "^zav: cannot open a window: no GPU renderer" "$work/$run_name.err"; then
    fail "$run_name: status $status, the driver's failure not named: $(tr '\n' '|' <"$work/$run_name.err")"
  else
    note "$run_name: status $status: $(grep '^zav: ' "$work/$run_name.err")"
  fi
  [[ -s "$work/$run_name.png" ]] || fail "$run_name: no screenshot"
  stop_x
}

# ---- 14. the window made 32767 x 32767
fault_14() {
  local renderer window
  start_x
  for renderer in surface gpu; do
    start_zav "14-window-32767-$renderer" --renderer "$renderer" --seconds 3
    find_zav_window
    xdotool windowsize "$window" 32767 32767
    ended_within 5000 || { fail "$run_name: still running past its limit"; terminate; }
    if [[ $renderer == gpu ]]; then
      finish 1
      grep -q "^zav: the window is 32767 x 32767, larger than the GPU" "$work/$run_name.err" ||
        fail "$run_name: not said why: $(cat "$work/$run_name.err")"
    else
      finish 0
    fi
  done
  stop_x
}

# ---- 15. a window short of address space
fault_15() {
  local base="" limit
  for limit in $(seq 20000 1000 80000); do
    rm -f "$work/15-base.png"
    (ulimit -v "$limit"; exec "$zav" --headless --frames 10 --screenshot "$work/15-base.png") \
      >/dev/null 2>&1
    [[ -s "$work/15-base.png" ]] && { base=$limit; break; }
  done
  [[ -n "$base" ]] || { fail "15: no screenshot without a window under 80 MB"; return; }
  note "15: a run without a window writes its screenshot from ulimit -v $base"
  start_x
  for limit in $(seq "$base" 1000 $((base + 20000))); do
    run_name="15-surface-ulimit-v-$limit"
    runs=$((runs + 1))
    rm -f "$work/$run_name.png"
    (ulimit -v "$limit"; exec "$zav" --renderer surface --seconds 1 --screenshot "$work/$run_name.png") \
      >"$work/$run_name.out" 2>"$work/$run_name.err" &
    zav_pid=$!
    ended_within 10000 || terminate
    finish
  done
  stop_x
}

for fault in "${faults[@]}"; do
  "fault_$fault"
done

note "$runs runs, $failures failures"
(( failures == 0 ))
