#!/usr/bin/env bash
# The documents' routes for painting one's own pictures, run as written, each in a fresh folder:
# README.md's "Your own pictures", tools/README.md's "Painting a sheet, step by step" (with its
# ImageMagick, GIMP and Pillow examples) and "Making your own set", and the installed README's
# "Your own pictures". Every command block of those sections runs in order with bash -e; then
# what the edits promise is looked at: the README's dot shows in the saver's picture, the
# examples' square changes the sheet.
#   tests/tools/doc_routes.sh BUILD_DIR [SOURCE_DIR]
# BUILD_DIR holds bfnt, zav and our five pattern files. Needs ImageMagick (convert, compare)
# and Python 3 (PYTHON, by default Debian's /usr/bin/python3, is the documents' python3) with
# Pillow (python3-pil) for the Pillow example. A command that starts zav with a window (no
# --headless) is not run, only noted. Status 77 when ImageMagick is missing.
set -euo pipefail
build=$(cd "${1:?usage: doc_routes.sh BUILD_DIR [SOURCE_DIR]}" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
command -v convert >/dev/null && command -v compare >/dev/null ||
  { echo "doc routes: no ImageMagick (convert, compare): skipped"; exit 77; }
python=${PYTHON:-/usr/bin/python3}
[[ -x $python ]] || python=$(command -v python3)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "doc routes: FAIL: $*" >&2; exit 1; }
note() { echo "doc routes: $*"; }

# The command blocks of a section (from the heading START to the next heading of its level or
# above), each written to OUT_DIR/N.sh: indented blocks (after a blank line, their common
# indentation taken off, in a list item too) and fenced ones.
extract() {  # file start_heading out_dir
  "$python" - "$@" <<'EOF'
import os, re, sys
path, start, out = sys.argv[1:4]
lines = open(path).read().split("\n")
level = len(start) - len(start.lstrip("#"))
begin = lines.index(start)
section = []
for line in lines[begin + 1:]:
    m = re.match(r"(#+) ", line)
    if m and len(m.group(1)) <= level:
        break
    section.append(line)
blocks, current, fenced, previous_blank = [], None, False, True
for line in section:
    if line.strip().startswith("```"):
        if fenced:
            blocks.append(current); current = None
        else:
            current = []
        fenced = not fenced
        continue
    if fenced:
        current.append(line); continue
    indented = line.startswith("    ") and line.strip()
    if current is None and indented and previous_blank:
        current = [line]
    elif current is not None and (indented or not line.strip()):
        current.append(line)
    elif current is not None:
        blocks.append(current); current = None
    previous_blank = not line.strip()
if current:
    blocks.append(current)
os.makedirs(out, exist_ok=True)
for n, block in enumerate(blocks):
    while block and not block[-1].strip():
        block.pop()
    cut = min(len(l) - len(l.lstrip(" ")) for l in block if l.strip())
    open(os.path.join(out, "%02d.sh" % n), "w").write("\n".join(l[cut:] for l in block) + "\n")
print(len(blocks))
EOF
}

# A fresh folder with build/ as the documents name it: bfnt, the five pattern files, and a zav
# that runs only headless.
fresh() {  # name
  local dir=$work/$1 f
  mkdir -p "$dir/build" "$dir/bin"
  ln -s "$python" "$dir/bin/python3"
  ln -s "$build/bfnt" "$dir/build/bfnt"
  for f in zav16 zav24 zav32 zav48 zav64; do ln -s "$build/$f.bft" "$dir/build/$f.bft"; done
  cat >"$dir/build/zav" <<EOF
#!/bin/sh
case " \$* " in *" --headless "*) exec "$build/zav" "\$@" ;; esac
echo "zav \$*" >>"$dir/windowed"
EOF
  chmod +x "$dir/build/zav"
  echo "$dir"
}

# Runs block N of a route in its folder; a failing command fails the route.
run_block() {  # dir blocks_dir n what
  local dir=$1 block=$2/$3.sh
  [[ -f $block ]] || fail "$4: no block $3"
  (cd "$dir" && PATH=$dir/bin:$PATH bash -euo pipefail "$block" >"$dir/block$3.log" 2>&1) ||
    fail "$4, block $3 ($(head -1 "$block")): $(tail -5 "$dir/block$3.log")"
}

# Pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# GIMP's export keeps the pixels and drops the text chunks that hold the settings.
as_gimp_saves() {  # png...
  local f
  for f in "$@"; do convert "$f" -strip "$f"; done
}

# route NAME FILE HEADING BLOCKS: a fresh folder ($dir) and the section's command blocks
# ($blocks), which must be BLOCKS many ("+" for one or more; their number in $count).
route() {
  dir=$(fresh "$1")
  blocks=$work/$1-blocks
  count=$(extract "$source_dir/$2" "$3" "$blocks")
  if [[ $4 == + ]]; then
    (( count >= 1 )) || fail "$2: no command block in \"$3\""
  else
    [[ $count -eq $4 ]] || fail "$2: $count command blocks in \"$3\", not $4"
  fi
}

# ---- README.md: the text route, the PNG route (ImageMagick, then as GIMP saves it), the check
route readme README.md "## Your own pictures" 4
run_block "$dir" "$blocks" 00 "README, the text route"
run_block "$dir" "$blocks" 01 "README, the PNG route"
[[ $(grep -c 'bfnt build myset/$f.png' "$blocks/01.sh") -eq 1 ]] || fail "README: no build loop"
for f in zav16 zav24 zav32 zav48 zav64; do
  grep -q "for f in zav16 zav24 zav32 zav48 zav64; do build/bfnt build myset/\$f.png" "$blocks/01.sh" ||
    fail "README: the PNG route's build loop does not build $f"
done
as_gimp_saves "$dir"/myset/*.png
run_block "$dir" "$blocks" 02 "README, as GIMP saves the sheets"
run_block "$dir" "$blocks" 03 "README, then either way"
"$build/zav" --headless --fast --data "$build" --time "1994-07-09 21:16:03" --frames 600 --screenshot "$dir/stock.png"
changed=$(differing "$dir/stock.png" "$dir/frame.png")
(( changed > 0 )) || fail "README: the edit does not show in frame.png ($changed pixels differ)"
grep -q -- '--time "1994-07-09 21:16:03" --frames 600 --screenshot frame.png' "$blocks/03.sh" ||
  fail "README: the check is not the one looked at here"
note "README: every block ran; the dot on the 6 changes $changed pixels of the picture after 600 frames; not run: $(tr '\n' ';' <"$dir/windowed")"

# ---- tools/README.md: painting a sheet step by step, ImageMagick, GIMP, Pillow
route tools tools/README.md "### Painting a sheet, step by step" 4
run_block "$dir" "$blocks" 00 "tools/README, step by step"
run_block "$dir" "$blocks" 01 "tools/README, ImageMagick"
changed=$(differing "$dir/zav16.png" "$dir/edited.png")
(( changed >= 32 )) || fail "tools/README: the ImageMagick example changes $changed pixels"
note "tools/README: the ImageMagick example changes $changed pixels of the sheet"
(cd "$dir" && for f in zav16 zav24 zav32 zav48 zav64; do build/bfnt export "build/$f.bft" -o "$f.png"; done)
as_gimp_saves "$dir"/zav*.png
run_block "$dir" "$blocks" 02 "tools/README, as GIMP saves the sheets"
(cd "$dir" && build/bfnt export build/zav16.bft -o zav16.png && rm -f edited.png)
if "$python" -c 'import PIL' 2>/dev/null; then
  run_block "$dir" "$blocks" 03 "tools/README, Pillow"
  changed=$(differing "$dir/zav16.png" "$dir/edited.png")
  (( changed >= 32 )) || fail "tools/README: the Pillow example changes $changed pixels"
  note "tools/README: the Pillow example changes $changed pixels of the sheet"
else
  note "tools/README: no Pillow (python3-pil): its example not run"
fi
route tools-own-set tools/README.md "## Making your own set" 1
run_block "$dir" "$blocks" 00 "tools/README, making your own set"
note "tools/README: every block ran"

# ---- the installed README, with bfnt and zav on the PATH and our set where it is installed
route installed docs/installed/README.md "## Your own pictures" +
mkdir -p "$dir/home"
for n in $(seq -f %02g 0 $((count - 1))); do
  sed -i "s|/usr/share/zav/|$dir/build/|g" "$blocks/$n.sh"
  if grep -q -- '--size 16x16' "$blocks/$n.sh"; then as_gimp_saves "$dir"/myset/*.png; fi
  PATH=$dir/build:$PATH HOME=$dir/home run_block "$dir" "$blocks" "$n" "installed README"
done
for f in zav16 zav24 zav32 zav48 zav64; do
  [[ -f $dir/home/.local/share/zav/$f.bft ]] || fail "installed README: $f.bft not put in ~/.local/share/zav"
done
note "installed README: every block ran ($count)"
