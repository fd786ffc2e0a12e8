#!/usr/bin/env bash
# The PNG route with real paint tools: a sheet exported by bfnt, changed by ImageMagick and by
# Pillow the way users change them, must build back to the patterns it should.
#   tests/tools/png_round_trip.sh BUILD_DIR
# BUILD_DIR holds bfnt and our five pattern files. Uses Debian's ImageMagick (/usr/bin/convert)
# and Python's Pillow (python3-pil); CONVERT and PYTHON name others.
set -euo pipefail
build=$(cd "${1:?usage: png_round_trip.sh BUILD_DIR}" && pwd)
bfnt=$build/bfnt
convert=${CONVERT:-/usr/bin/convert}
python=${PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "png round trip: $*" >&2; exit 1; }

# Which patterns of two files differ, as "13 20" (empty when none), from their text forms.
changed_patterns() {
  "$bfnt" text "$1" -o a.txt && "$bfnt" text "$2" -o b.txt
  "$python" - a.txt b.txt <<'EOF'
import sys
def patterns(path):
    out, name = {}, None
    for line in open(path):
        if line.startswith("pattern "):
            name = int(line.split()[1])
            out[name] = []
        elif name is not None:
            out[name].append(line)
    return out
a, b = patterns(sys.argv[1]), patterns(sys.argv[2])
print(" ".join(str(n) for n in sorted(set(a) | set(b)) if a.get(n) != b.get(n)))
EOF
}

for set in zav16 zav64; do
  "$bfnt" export "$build/$set.bft" -o "$set.png"

  # RGB and RGBA copies build to the same file.
  "$convert" "$set.png" "PNG24:$set-rgb.png"
  "$convert" "$set.png" "PNG32:$set-rgba.png"
  for form in rgb rgba; do
    "$bfnt" build "$set-$form.png" -o "$set-$form.bft"
    cmp -s "$set-$form.bft" "$build/$set.bft" || fail "$set as $form does not build to the same file"
  done

  # Pillow: an indexed PNG whose palette holds the used colours in reverse order; once with the
  # settings carried over, once without any (then the options and --palette say them).
  "$python" - "$set.png" "$set-pil.png" "$set-bare.png" <<'EOF'
import sys
from PIL import Image, PngImagePlugin
sheet = Image.open(sys.argv[1])
used = sorted({i for i in sheet.getdata()}, reverse=True)
reordered = sheet.remap_palette(used + [i for i in range(len(sheet.getpalette()) // 3) if i not in used])
info = PngImagePlugin.PngInfo()
for key, value in sheet.text.items():
    info.add_text(key, value, zip=True)
reordered.save(sys.argv[2], pnginfo=info)
reordered.save(sys.argv[3])
EOF
  "$bfnt" build "$set-pil.png" -o "$set-pil.bft"
  cmp -s "$set-pil.bft" "$build/$set.bft" || fail "$set through Pillow does not build to the same file"
  size=$("$bfnt" info "$build/$set.bft" | sed -n 's/^patterns: \([0-9]*\) of \([0-9]*\) x \([0-9]*\).*/\2x\3 --count \1/p')
  first=$("$bfnt" info "$build/$set.bft" | sed -n 's/.*numbers \([0-9]*\) to.*/\1/p')
  transparent=$("$bfnt" info "$build/$set.bft" | sed -n 's/^transparent colour: \([0-9]*\).*/\1/p')
  # shellcheck disable=SC2086  # $size holds the size and the --count option
  "$bfnt" build "$set-bare.png" -o "$set-bare.bft" --size $size --first "$first" \
    --transparent "$transparent" --palette "$build/zav16.bft"
  [[ -z $(changed_patterns "$set-bare.bft" "$build/$set.bft") ]] ||
    fail "$set through Pillow without settings changes patterns"
done

# A box drawn in a palette colour changes the one pattern it lies in: pattern 11, the sun, in
# the cell at (176, 0) of zav16's sheet (32 cells a row).
"$convert" zav16.png -fill '#FFEEBB' -draw 'rectangle 180,4 187,11' edited.png
"$bfnt" build edited.png -o edited.bft
[[ $(changed_patterns edited.bft "$build/zav16.bft") == 11 ]] ||
  fail "the box changed patterns \"$(changed_patterns edited.bft "$build/zav16.bft")\", not 11"

# A pixel of a colour outside the palette is refused with its place, and nothing is written.
"$convert" zav16.png -fill '#123456' -draw 'point 37,5' off.png
if "$bfnt" build off.png -o off.bft 2>message.txt; then fail "an off-palette pixel was built"; fi
grep -q 'cell 2 (pattern 2) pixel (5, 5), at (37, 5) of the picture: colour #123456' message.txt ||
  fail "the refusal does not name the place: $(cat message.txt)"
[[ ! -e off.bft ]] || fail "a refused build left a file"

echo "png round trip: ImageMagick $("$convert" -version | sed -n 's/^Version: ImageMagick \([^ ]*\).*/\1/p'), Pillow $("$python" -c 'import PIL; print(PIL.__version__)'): all builds as expected"
