#!/usr/bin/env bash
# zav under the real XScreenSaver daemon, on a virtual X server: the daemon blanks the screen
# and starts zav in its own window (zav --root, as the programs: line says), the capture shows
# the saver's sky, and unblanking ends zav within a second; three times over, with no zav left
# behind. Then the settings dialog's preview: zav --root --window-id ID on a small window,
# ended by SIGTERM.
#
#   tests/host/e2e_xscreensaver.sh [path/to/zav]      (default build/zav; its pattern files
#                                                      beside it)
#
# XScreenSaver runs no hack as root: run as root, the script makes an unprivileged user with a
# home of its own (and removes it at the end); run as anyone else, it runs as that user.
# Needs xscreensaver, Xvfb, xlogo (x11-apps), xwininfo and xdpyinfo (x11-utils), ImageMagick.
set -euo pipefail

source_zav=$(realpath "${1:-build/zav}")
[[ -x "$source_zav" ]] || { echo "xss: no zav executable at $source_zav" >&2; exit 1; }
source_dir=$(dirname "$source_zav")

fail() { echo "xss: FAIL: $*" >&2; [[ -f "${log:-}" ]] && tail -20 "$log" >&2; exit 1; }
note() { echo "xss: $*"; }

work=$(mktemp -d /tmp/zav-xss.XXXXXX)
chmod 755 "$work"
user=""
made_user=false
pids=()
cleanup() {
  set +e
  if [[ -n "${daemon_pid:-}" ]] && kill -0 "$daemon_pid" 2>/dev/null; then
    "${as_user[@]}" env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command -exit >/dev/null 2>&1
    for _ in $(seq 20); do kill -0 "$daemon_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$daemon_pid" 2>/dev/null
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if $made_user; then
    # Whatever the daemon left of its own is this script's too: the user is the script's.
    for pid in $(pgrep -u "$user"); do kill "$pid" 2>/dev/null; done
    sleep 0.2
    userdel "$user" >/dev/null 2>&1 || echo "xss: could not remove the user $user" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- the user the daemon runs as, with its own home and its own copy of zav and its data
home="$work/home"
mkdir -p "$home" "$work/bin"
if [[ $(id -u) -eq 0 ]]; then
  user=zav-xss-$$
  useradd --system --no-create-home --home-dir "$home" --shell /bin/sh "$user"
  made_user=true
  # setpriv runs the command in place (no process in between), so $! of a command started
  # with it in the background is the command's own pid.
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups --)
else
  user=$(id -un)
  as_user=()
fi
install -m 755 "$source_zav" "$work/bin/zav"
install -m 644 "$source_dir"/zav*.bft "$work/bin/"
zav="$work/bin/zav"
chown -R "$user" "$home"

# The daemon's settings: no fading or locking (nothing to wait for), zav the one hack.
cat >"$home/.xscreensaver" <<EOF
timeout:	0:30:00
cycle:	0:00:00
lock:	False
fade:	False
unfade:	False
splash:	False
dpmsEnabled:	False
mode:	one
selected:	0
programs:	"Zav"  $zav --root \n
EOF
chown "$user" "$home/.xscreensaver"

# ---- the X server, run by the same user
# (tests/host/own_xvfb.sh: a display of our own, picked at random)
source "$(dirname "$0")/own_xvfb.sh"
start_own_xvfb "$work/xvfb.log" "${as_user[@]}" ||
  fail "no X server could be started: $(cat "$work/xvfb.log")"
pids+=("$xvfb_pid")
export DISPLAY=$display
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY SDL_VIDEODRIVER

# ---- the daemon
log="$home/xscreensaver.log"
"${as_user[@]}" env HOME="$home" DISPLAY="$display" PATH="$PATH" \
  xscreensaver --no-splash --log "$log" >/dev/null 2>&1 &
daemon_pid=$!
xss() { "${as_user[@]}" env HOME="$home" DISPLAY="$display" xscreensaver-command "$@" >/dev/null 2>&1; }
for _ in $(seq 100); do xss -version && break; sleep 0.1; done
xss -version || fail "the daemon did not start"
note "xscreensaver $("${as_user[@]}" env HOME="$home" DISPLAY="$display" xscreensaver-command -version 2>&1 | grep -o '[0-9][0-9.]*' | head -1) on $display as $user"

now() { date +%s.%N; }
# The zav processes running, without the child that a zav forks for a moment to ask whether
# there is a GPU.
zav_pids() {
  local pid ppid all
  all=" $(pgrep -u "$user" -f "^$zav( |$)" | xargs) "
  for pid in $all; do
    running "$pid" || continue
    # A child gone between the two looks (zav's short-lived display probe) has no parent left
    # to name, and is no zav of its own.
    ppid=$(ps -o ppid= -p "$pid" | tr -d ' ')
    [[ -z "$ppid" || "$all" == *" $ppid "* ]] && continue
    echo "$pid"
  done
  return 0
}

pixel() {  # file x y -> RRGGBB
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#'
}
# The dawn sky of the first seconds: red = blue, no green, and no longer black.
check_sky() {  # file x y what
  local rgb red green blue
  rgb=$(pixel "$1" "$2" "$3")
  red=$((16#${rgb:0:2})); green=$((16#${rgb:2:2})); blue=$((16#${rgb:4:2}))
  [[ $green -eq 0 && $red -eq $blue && $red -ge 34 ]] ||
    fail "$4: the sky at ($2,$3) is #$rgb, not the dawn's magenta"
  local colours
  colours=$(identify -format '%k' "$1")
  [[ $colours -ge 4 ]] || fail "$4: only $colours colours in the capture"
  note "$4: sky #$rgb, $colours colours"
}

# Whether the process still runs (a zombie that nobody has reaped yet has ended).
running() {  # pid
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z && "$state" != X ]]
}

# Waits until the process has ended; prints how long it took, fails after the limit. The time
# runs from the daemon's deactivation or the signal, through the daemon and the scheduler: zav
# ends within a second (the notes print how long it took), and the limit leaves room for a
# loaded machine, where the daemon's own steps have been seen to take longer.
end_limit=${ZAV_E2E_END_LIMIT:-3}
wait_gone() {  # pid limit what
  local t0 t
  t0=$(now)
  while running "$1"; do
    t=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    awk -v t="$t" -v l="$2" 'BEGIN { exit !(t > l) }' && fail "$3: zav still running after $2 s"
    sleep 0.02
  done
  awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'
}

# ---- blank, look, unblank: three times
for round in 1 2 3; do
  xss -activate || fail "round $round: -activate refused"
  pid=""
  for _ in $(seq 100); do pid=$(zav_pids | head -1); [[ -n "$pid" ]] && break; sleep 0.05; done
  [[ -n "$pid" ]] || fail "round $round: the daemon started no zav"
  pids_now=$(zav_pids | xargs)
  [[ "$pids_now" == "$pid" ]] || fail "round $round: more than one zav: $pids_now"
  window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [[ -n "$window" ]] || fail "round $round: zav got no XSCREENSAVER_WINDOW"
  sleep 2
  running "$pid" || fail "round $round: zav ended by itself"
  # The daemon's window covers the 1280 x 1024 screen; zav letterboxes 1280 x 800 in it.
  import -window root "$work/blank$round.png"
  check_sky "$work/blank$round.png" 1270 116 "round $round (pid $pid in $window)"
  [[ $(pixel "$work/blank$round.png" 640 50) == 000000 ]] || fail "round $round: no black bar"
  xss -deactivate || fail "round $round: -deactivate refused"
  took=$(wait_gone "$pid" "$end_limit" "round $round")
  note "round $round: zav ended ${took} s after -deactivate"
  sleep 0.5
done
[[ -z "$(zav_pids)" ]] || fail "zav left running: $(zav_pids | xargs)"
note "no zav left after three rounds"
# The daemon sees each of them end by its SIGTERM, as a hack should.
if grep -q "(zav) exited abnormally" "$log" 2>/dev/null; then
  fail "the daemon says zav exited abnormally: $(grep "(zav) exited abnormally" "$log" | head -1)"
fi

# ---- the settings dialog's preview: the hack's command with --window-id of a small window
"${as_user[@]}" xlogo -geometry 240x150+10+10 >/dev/null 2>&1 &
logo_pid=$!
pids+=("$logo_pid")
shell=""
for _ in $(seq 100); do
  shell=$(xwininfo -root -children | awk '/"xlogo"/ { print $1; exit }')
  [[ -n "$shell" ]] && break; sleep 0.05
done
[[ -n "$shell" ]] || fail "preview: the test window did not appear"
target=$(xwininfo -children -id "$shell" | awk '/^ +0x[0-9a-f]+ / { print $1; exit }')
[[ -n "$target" ]] || target=$shell
"${as_user[@]}" env HOME="$home" DISPLAY="$display" "$zav" --root --window-id "$target" \
  2>"$work/preview.err" &
preview_pid=$!
sleep 2
running "$preview_pid" || fail "preview: zav ended: $(cat "$work/preview.err")"
import -window "$target" "$work/preview.png"
[[ $(identify -format '%wx%h' "$work/preview.png") == 240x150 ]] ||
  fail "preview: capture is $(identify -format '%wx%h' "$work/preview.png")"
check_sky "$work/preview.png" 236 3 "preview (240x150)"
kill -TERM "$preview_pid"
took=$(wait_gone "$preview_pid" "$end_limit" preview)
status=0
wait "$preview_pid" || status=$?
# After its shut-down a hack ends by the daemon's SIGTERM, as the daemon expects of it.
[[ $status -eq 143 ]] || fail "preview: exit status $status, not by SIGTERM: $(cat "$work/preview.err")"
note "preview: ended ${took} s after SIGTERM, by it"

note "all XScreenSaver runs passed"
