#!/usr/bin/env bash
# zav.scr end to end under Wine on a virtual X server, in a Wine prefix of its own:
#   - the same pixels as the Linux build: headless, fast, at a fixed time, three cases;
#   - /s: the saver full screen, drawing, gone (window and process) within 0.5 s of a mouse
#     move with status 0; again with the 4:3 setting, whose picture reaches nearer the top of
#     this 5:4 screen, ending on the wheel; ending when another program's message box takes
#     the focus, and on a move over another program's window in front of it;
#   - --scale 3, larger than the screen: a window at scale 2, and the one line that says so,
#     in the words of the Linux build;
#   - /p: inside a preview window made by tests/win/preview_host.exe, ending when it closes;
#   - /c: the settings dialog, OK writing the settings and Escape leaving them; its title and
#     labels, --help and the messages in Japanese where the user interface language is
#     Japanese; /c:12345 (no such window) the dialog without an owner, said on standard error;
#     /c alone leaving the window in front (tests/win/other_program.exe's) enabled;
#   - the installer, silent (/S), and its uninstaller while the installed zav.scr runs: it is
#     removed at the next start of Windows, and ScreenSaveActive is put back as it was.
#
#   tests/win/e2e_wine.sh [build-win] [build/zav]
#
# Needs Wine (64-bit), Xvfb, xdotool, xwininfo, ImageMagick and Python's PIL.
set -euo pipefail

win=$(realpath "${1:-build-win}")
linux_zav=$(realpath "${2:-build/zav}")
other=$win/tests/win/other_program.exe
for f in "$win/zav.scr" "$win/zav-setup.exe" "$win/tests/win/preview_host.exe" "$other" \
         "$linux_zav"; do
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
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits up to 15 s for the saver $1 to go, its window $2 unmapped and its process ended; how
# long each took in gone_ms and ended_ms (from the call), its status in status.
saver_gone() {  # pid window
  local start
  start=$(now_ms)
  gone_ms=""
  while kill -0 "$1" 2>/dev/null; do
    if [[ -z $gone_ms ]] && ! xwininfo -id "$2" 2>/dev/null | grep -q IsViewable; then
      gone_ms=$(($(now_ms) - start))
    fi
    (($(now_ms) - start < 15000)) || return 1
    sleep 0.005
  done
  ended_ms=$(($(now_ms) - start))
  gone_ms=${gone_ms:-$ended_ms}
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
saver() {  # the top row expected: black or sky; then what ends it: a command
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
  saver_gone $saver "$id" || fail "/s did not end on: $*"
  [[ $status == 0 ]] || fail "/s ended with status $status: $(cat "$work/saver.err")"
}
saver black xdotool mousemove 600 450
((gone_ms < 500 && ended_ms < 500)) ||
  fail "/s lingered after the move: its window gone in $gone_ms ms, the process in $ended_ms ms"
note "/s: full screen $geometry, $colours colours, ended on a mouse move with status 0:" \
  "its window gone in $gone_ms ms, the process in $ended_ms ms"

# ---- /s ends when another program takes over
message_box() {
  wine "$other" message &
  message=$!
  pids+=($message)
}
saver black message_box
note "/s: ended with status 0 when another program's message box came up, in $ended_ms ms"
kill $message 2>/dev/null || true
# A window in front that takes the mouse but not the keyboard: a move over it ends /s all the
# same.
cover_and_move() {
  wine "$other" cover 550 400 &
  pids+=($!)
  cover=$!
  window_named cover 20 >/dev/null || fail "/s: no window in front of it"
  xdotool mousemove 600 450
}
saver black cover_and_move
note "/s: ended with status 0 on a move over another program's window in front, in $ended_ms ms"
kill $cover 2>/dev/null || true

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

# /c where Windows' user interface is Japanese (Wine takes its language from the locale): the
# dialog's title and every label in Japanese. The locale is the system's, or one made here
# (LC_ALL too, over any the caller has set).
source "$(dirname "$0")/../po/japanese_locale.sh"
if ((${#ja_env[@]})); then
  ja_env+=(LC_ALL=ja_JP.UTF-8)
  env "${ja_env[@]}" wine "$scr" /c 2>"$work/dialog.err" &
  dialog=$!
  window_named "zav の設定" 20 >/dev/null || fail "/c in Japanese: no dialog titled zav の設定"
  labels=$(wine "$other" labels | tr -d '\r' | paste -sd '|')
  wait_for $dialog 10 || fail "/c in Japanese: the dialog did not close"
  expected="zav の設定|&BenchMark mode（風景だけを全速で描画）|&Speed UP（青と赤のプレーンだけ）"
  expected+="|拡大方法(&C):|&4:3（CRT の画素の形）|フレームレートを表示(&F)|OK|キャンセル"
  [[ $labels == "$expected" ]] || fail "/c in Japanese: the dialog reads: $labels"
  note "/c in Japanese: $labels"
  # The host's messages and zav.scr's own lines too.
  said=$(env "${ja_env[@]}" wine "$scr" --help 2>&1 | tr -d '\r')
  [[ $said == "使い方: zav "* && $said == *"Windows のスクリーンセーバーとして:"* ]] ||
    fail "--help in Japanese: $said"
  said=$(env "${ja_env[@]}" wine "$scr" --bogus 2>&1 | tr -d '\r') && fail "--bogus: status 0"
  [[ $said == "zav: 不明なオプション '--bogus' です (zav --help を参照)" ]] ||
    fail "--bogus in Japanese: $said"
  said=$(env "${ja_env[@]}" wine "$scr" /p 2>&1 | tr -d '\r') && fail "/p alone: status 0"
  [[ $said == "zav: /p にはプレビューのウィンドウハンドルが必要です" ]] ||
    fail "/p alone in Japanese: $said"
  note "in Japanese: --help, --bogus's line, and /p alone: $said"
else
  note "/c in Japanese: skipped, no Japanese locale to be had"
fi

# /c naming no window: the dialog all the same, without an owner, and a line that says so.
settings_dialog_of() {  # verb
  wine "$scr" "$1" 2>"$work/dialog.err" &
  local dialog=$!
  local id
  id=$(window_named "zav settings" 20) || fail "$1: no dialog titled zav settings"
  xdotool windowfocus "$id" 2>/dev/null || true
  xdotool key Escape
  wait_for $dialog 10 || fail "$1: the dialog did not close on Escape"
  [[ $status == 0 ]] || fail "$1 ended with status $status"
}
settings_dialog_of /c:12345
said=$(tr -d '\r' <"$work/dialog.err")
[[ $said == "zav: /c: window 12345 does not exist: the settings without an owner" ]] ||
  fail "/c:12345: standard error is not the one line: $said"
note "/c:12345: the dialog, and the line: $said"
# /c alone with another program's window in front: that window stays enabled. The dialog owned
# by that window on purpose (/c: with its handle) shows that the program can tell.
front() {  # verb: the report expected
  local said
  said=$(wine "$other" front "$(winpath "$scr")" "$1" | tr -d '\r') ||
    fail "$1 from the window in front: $said"
  [[ $said == *"$2"* ]] || fail "$1 from the window in front: $said, not: $2"
  note "$1 from another program's window in front: ${said//$'\n'/; }"
}
front /c "this window enabled, the dialog owned by none"
front /c:OWN "this window disabled, the dialog owned by this window"

# ---- /s reads the settings
wine reg add 'HKCU\Software\zav' /v Aspect43 /t REG_DWORD /d 1 /f >/dev/null
wine reg add 'HKCU\Software\zav' /v BenchMark /t REG_DWORD /d 0 /f >/dev/null
saver sky xdotool click 4  # the wheel
note "/s with 4:3 set: the picture reaches row 64 (there $top), ended on the wheel with status 0"

# ---- the installer, silent, then its uninstaller while zav.scr runs
desktop_value() {
  wine reg query 'HKCU\Control Panel\Desktop' /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v n="$1" '$1 == n {print $3}'
}
wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /t REG_SZ /d 0 /f >/dev/null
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
[[ $(desktop_value ScreenSaveActive) == 1 ]] || fail "the installer did not make a saver active"
note "installer: zav.scr in the system folder, an uninstaller registered, zav the current saver"
# The installed saver runs, as the settings' preview does while the uninstaller is started.
xdotool mousemove 500 400
wine 'C:\windows\system32\zav.scr' /s 2>"$work/saver.err" &
installed=$!
id=$(window_named zav 20) || fail "the installed /s: no window"
# While zav.scr runs, wineserver -w would wait for it: the installers' work is waited for.
within() {  # seconds command...: until the command succeeds
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}
pending() {  # what is to be renamed or removed at the next start of Windows
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | tr '[:upper:]' '[:lower:]'
}
replaced_at_start() {
  [[ $(pending) == *'system32\zav.scr.new\0!\??\c:\windows\system32\zav.scr'* ]]
}
removed_at_start() { [[ $(pending) == *'\??\c:\windows\system32\zav.scr\0'* ]]; }
unregistered() { ! wine reg query "$uninstall_key" >/dev/null 2>&1; }
# The installer again (an update) while it runs: the new one takes its place at the next start.
wine "$win/zav-setup.exe" /S || fail "zav-setup.exe /S with zav.scr running: status $?"
within 20 replaced_at_start ||
  fail "the installer did not put zav.scr in place for the next start: $(pending)"
note "installer with zav.scr running: status 0, the new zav.scr in its place at the next start"
wine 'C:\Program Files\zav\uninstall.exe' /S '_?=C:\Program Files\zav' ||
  fail "uninstall with zav.scr running: status $?"
within 20 unregistered || fail "the uninstaller left its registration"
within 20 removed_at_start || fail "zav.scr is not to be removed at the next start: $(pending)"
[[ -z $(desktop_value SCRNSAVE.EXE) ]] || fail "the uninstaller left zav the current saver"
[[ $(desktop_value ScreenSaveActive) == 0 ]] ||
  fail "ScreenSaveActive is $(desktop_value ScreenSaveActive), not 0 as it was before"
xdotool mousemove 600 450
saver_gone $installed "$id" || fail "the installed /s did not end on a move"
wineserver -w
[[ -e $system_scr ]] || fail "zav.scr went while it ran (it was to wait for the next start)"
wineboot -r >/dev/null 2>&1
wineserver -w
[[ ! -e $system_scr && ! -e $system_scr.new ]] || fail "zav.scr is still there after the next start"
note "uninstaller with zav.scr running: status 0, the registration gone, ScreenSaveActive" \
  "back to 0, zav.scr removed at the next start"
note "all passed"
