#!/usr/bin/env bash
# zav.scr full screen under Wine on a 1920 x 1080 virtual X server, sharp scaling (the default):
# a capture of the screen must equal area-weighted scaling of the picture on it within 3 per
# channel, as the Linux build's (tests/host/e2e_sharp_capture.sh, tests/host/capture_check.cpp).
#
#   tests/win/sharp_wine.sh [build-win] [build/tests/host/capture_check]
#
# Needs Wine (64-bit), Xvfb, x11-apps (xwd) and ImageMagick.
set -euo pipefail

win=$(realpath "${1:-build-win}")
check=$(realpath "${2:-build/tests/host/capture_check}")
for f in "$win/zav.scr" "$check"; do
  [[ -e $f ]] || { echo "sharp wine: $f is missing" >&2; exit 1; }
done
fail() { echo "sharp wine: FAIL: $*" >&2; exit 1; }

screen=1920x1080
source "$(dirname "$0")/wine_session.sh"

# Daytime: the landscape's edges in every colour. zav.scr is stopped while the screen is read,
# so that no new picture comes in between.
wine "$win/zav.scr" --fullscreen --time "1994-07-09 12:00:00" --seconds 30 2>"$work/zav.err" &
saver=$!
pids+=("$saver")
sleep "${ZAV_E2E_SLOW_START:-6}"
kill -0 "$saver" 2>/dev/null || fail "zav.scr ended early: $(cat "$work/zav.err")"
kill -STOP "$saver"
sleep 0.5
xwd -root -silent | convert xwd:- "$work/screen.png"
kill -CONT "$saver"
kill "$saver"
wait "$saver" 2>/dev/null || true
"$check" "$work/screen.png" 3 || fail "the capture is not the area-weighted picture"
echo "sharp wine: ok"
