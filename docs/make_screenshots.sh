#!/usr/bin/env bash
# Makes the screenshots in docs/screenshots with the saver itself, headless, on the virtual
# clock: every picture but the benchmark one comes out the same on every machine.
#   docs/make_screenshots.sh [build/zav [build/tests/host/scaling_crops]]
set -euo pipefail
zav=${1:-build/zav}
out=$(dirname "$0")/screenshots
mkdir -p "$out"
start="1994-07-09 18:40:00"
shot() { "$zav" --headless --fast --time "$start" --frames "$1" --screenshot "$out/$2.png" "${@:3}"; }
shot 150 title            # the first sky phase: the title emblem at dawn
shot 520 day              # the sun on its arc in the blue of the day
shot 760 wanderer         # a crane crossing the cyan sky
shot 760 speed-up /S      # the same frame with blue and red planes only
shot 1180 dusk            # the magenta evening, the sun about to set
shot 1700 night           # the moon, the picture dimmed by the palette tone
# What each way of scaling puts on a 1920 x 1080 screen: a crop of the day at 1:1.
crops=${2:-$(dirname "$zav")/tests/host/scaling_crops}
[[ -x "$crops" ]] && "$crops" "$out/day.png" "$out" 190 230 320 180
# The frame count of the last ten seconds: drawn as fast as this machine can, on its real clock.
"$zav" --headless --seconds 11 --screenshot "$out/benchmark.png" /B
