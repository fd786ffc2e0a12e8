#!/usr/bin/env bash
# Draws zav's icons from its own picture: the emblem in the sky of frame 120, a 64 x 64 square
# of the 640 x 400 screenshot, taken as it is (64), at 2 and 4 times by repeating pixels (128,
# 256), and at half by averaging (32). Run again only where the picture changes.
#
#   src/linux/data/icons/make_icons.sh [path/to/zav]      (default build/zav)
#
# Needs ImageMagick.
set -euo pipefail
zav=${1:-build/zav}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$zav" --headless --fast --frames 120 --screenshot "$work/shot.png"
convert "$work/shot.png" -crop 64x64+288+110 +repage "$work/64.png"
for size in 32 64 128 256; do
  mkdir -p "$here/hicolor/${size}x${size}/apps"
  case $size in
    32) convert "$work/64.png" -filter Box -resize 50% -strip "$here/hicolor/32x32/apps/zav.png" ;;
    *) convert "$work/64.png" -scale "$((size * 100 / 64))%" -strip "$here/hicolor/${size}x${size}/apps/zav.png" ;;
  esac
done
