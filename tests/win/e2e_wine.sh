#!/usr/bin/env bash
# zav.scr end to end under Wine on a virtual X server, in a Wine prefix of its own:
#   - the same pixels as the Linux build: headless, fast, at a fixed time, three cases;
#   - /s: the saver full screen, drawing, ending with status 0 when the mouse moves, and
#     again with the 4:3 setting, whose picture reaches nearer the top of this 5:4 screen,
#     ending on the wheel;
#   - --scale 3, larger than the screen: a window at scale 2, and the one line that says so,
#     in the words of the Linux build;
#   - /p: inside a preview window made by tests/win/preview_host.exe, ending when it closes;
#   - /c: the settings dialog, OK writing the settings and Escape leaving them;
#   - the installer, silent (/S), and its uninstaller.
#
#   tests/win/e2e_wine.sh [build-win] [build/zav]
#
# Needs Wine (64-bit), Xvfb, xdotool, xwininfo, ImageMagick and Python's PIL.
set -euo pipefail

win=$(realpath "${1:-build-win}")
linux_zav=$(realpath "${2:-build/zav}")
for f in "$win/zav.scr" "$win/zav-setup.exe" "$win/tests/win/preview_host.exe" "$linux_zav"; do
  [[ -e $f ]] || { echo "e2e: $f is missing" >&2; exit 1; }
done
fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
note() { echo "e2e: $*"; }

screen=1280x1024
source "$(dirname "$0")/wine_session.sh"
note "Xvfb on $display, a fresh Wine prefix in $prefix_seconds s"
scr=$win/zav.scr
# Windows paths of files in the work folder (drive Z: is the root of the file system).
winpath() { echo "Z:${1//\//\\}"; }

# Waits up to $2 seconds for process $1 to end; its status in $status.
wait_for() {  # pid seconds
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
  status=0
  wait "$1" || status=$?
}
window_named() {  # title seconds: the X window of a Wine window with that title
  local end=$((SECONDS + $2)) id=""
  while ((SECONDS < end)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# ---- the same pixels as the Linux build
same_pixels() {  # time frames program-options...
  local t=$1 frames=$2
  shift 2
  wine "$scr" --headless --fast --time "$t" --frames "$frames" \
    --screenshot "$(winpath "$work/win.png")" "$@" 2>"$work/win.err" ||
    fail "zav.scr $*: status $? $(cat "$work/win.err")"
  "$linux_zav" --headless --fast --time "$t" --frames "$frames" --screenshot "$work/linux.png" "$@"
  local differ
  differ=$("${PYTHON:-/usr/bin/python3}" - "$work/win.png" "$work/linux.png" <<'PY'
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
assert a.size == b.size == (640, 400), (a.size, b.size)
print(sum(1 for p, q in zip(a.getdata(), b.getdata()) if p != q))
PY
)
  [[ $differ == 0 ]] || fail "$t, $frames frames $*: $differ pixels differ"
  note "same pixels: $t, $frames frames ${*:-(no options)}: 0 pixels differ"
}
same_pixels "1993-04-01 21:30:00" 600
same_pixels "1994-07-09 18:40:00" 900 /B /S
same_pixels "1994-07-09 21:14:03" 1200 /S

# ---- /s: full screen, drawing, ends on a mouse move
# Row 64 of the screen: in the bar above the picture (black, 112 rows) with square pixels, in
# the sky (never black after the first second) with 4:3 (a bar of 32 rows).
top_row() { convert "$1" -crop 1x1+640+64 -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }
saver() {  # the top row expected: black or sky; then what ends it: the xdotool command
  local expected=$1
  shift
  xdotool mousemove 500 400
  wine "$scr" /s 2>"$work/saver.err" &
  local saver=$!
  local id
  id=$(window_named zav 20) || fail "/s: no window"
  sleep 2
  geometry=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [[ $geometry == "$screen" ]] || fail "/s: the window is $geometry, not the screen's $screen"
  xwd -root -silent | convert xwd:- "$work/saver.png"
  colours=$(identify -format '%k' "$work/saver.png")
  ((colours >= 4)) || fail "/s: only $colours colours on the screen"
  top=$(top_row "$work/saver.png")
  if [[ $expected == black ]]; then
    [[ $top == "#000000" ]] || fail "/s: the top row is $top, not the black bar of square pixels"
  else
    [[ $top != "#000000" ]] || fail "/s: the top row is black, though 4:3 reaches it"
  fi
  kill -0 $saver 2>/dev/null || fail "/s ended by itself"
  xdotool mousemove 502 401  # within the slack: goes on
  sleep 1
  kill -0 $saver 2>/dev/null || fail "/s ended on a move of 2 pixels"
  "$@"
  wait_for $saver 15 || fail "/s did not end on: $*"
  [[ $status == 0 ]] || fail "/s ended with status $status: $(cat "$work/saver.err")"
}
saver black xdotool mousemove 600 450
note "/s: full screen $geometry, $colours colours, ended on a mouse move with status 0"

# ---- --scale 3 on a 1280 x 1024 screen: scale 2, said as the Linux build says it
wine "$scr" --scale 3 --seconds 4 2>"$work/scale.err" &
scaled=$!
id=$(window_named zav 20) || fail "scale: no window"
geometry=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[[ $geometry == 1280x800 ]] || fail "scale: the window is $geometry, not at scale 2"
wait_for $scaled 30 || fail "scale: zav.scr did not end after its 4 seconds"
[[ $status == 0 ]] || fail "scale: status $status: $(cat "$work/scale.err")"
said=$(tr -d '\r' <"$work/scale.err")
[[ $said == "zav: a window at scale 3 (1920x1200) is larger than the screen (1280x1024): scale 2" ]] ||
  fail "scale: standard error is not the one line: $said"
note "--scale 3: a window of $geometry, and the line: $said"

# ---- /p: a child of the preview window, ending when it closes
wine "$win/tests/win/preview_host.exe" "$(winpath "$scr")" 3 >"$work/preview.out" ||
  fail "/p: $(cat "$work/preview.out")"
sed 's/^/e2e: \/p: /' "$work/preview.out" | tr -d '\r'

# ---- /c: the settings dialog
settings_dialog() {  # keys...: answers the dialog with these keys
  wine "$scr" /c 2>"$work/dialog.err" &
  local dialog=$!
  local id
  id=$(window_named "zav settings" 20) || fail "/c: no dialog titled zav settings"
  xdotool windowfocus "$id" 2>/dev/null || true
  for key in "$@"; do xdotool key "$key"; sleep 0.3; done
  wait_for $dialog 10 || fail "/c: the dialog did not close on $*"
  [[ $status == 0 ]] || fail "/c ended with status $status"
}
setting() { wine reg query 'HKCU\Software\zav' /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n {print $3}'; }
settings_dialog space Return  # BenchMark mode on, OK
[[ $(setting BenchMark) == 0x1 && $(setting SpeedUp) == 0x0 ]] ||
  fail "/c: OK did not save BenchMark mode on: $(setting BenchMark)"
settings_dialog space Escape  # BenchMark mode off, but cancelled
[[ $(setting BenchMark) == 0x1 ]] || fail "/c: Escape saved the settings"
note "/c: OK saved BenchMark=$(setting BenchMark) Scaling=$(setting Scaling), Escape left them"

# ---- /s reads the settings
wine reg add 'HKCU\Software\zav' /v Aspect43 /t REG_DWORD /d 1 /f >/dev/null
wine reg add 'HKCU\Software\zav' /v BenchMark /t REG_DWORD /d 0 /f >/dev/null
saver sky xdotool click 4  # the wheel
note "/s with 4:3 set: the picture reaches row 64 (there $top), ended on the wheel with status 0"

# ---- the installer, silent, then its uninstaller
wine "$win/zav-setup.exe" /S || fail "zav-setup.exe /S: status $?"
wineserver -w
system_scr=$WINEPREFIX/drive_c/windows/system32/zav.scr
cmp -s "$system_scr" "$scr" || fail "the installer did not put zav.scr in the system folder"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zav'
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
  fail "the installer registered no uninstaller"
current=$(wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE 2>/dev/null | tr -d '\r' |
          awk '$1 == "SCRNSAVE.EXE" {print $3}')
[[ ${current,,} == 'c:\windows\system32\zav.scr' ]] || fail "zav is not the current saver: $current"
note "installer: zav.scr in the system folder, an uninstaller registered, zav the current saver"
wine 'C:\Program Files\zav\uninstall.exe' /S '_?=C:\Program Files\zav' || fail "uninstall: status $?"
wineserver -w
[[ ! -e $system_scr ]] || fail "the uninstaller left zav.scr"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstaller left its registration"
note "uninstaller: zav.scr and its registration gone"
note "all passed"
