#!/usr/bin/env bash
# zav and bfnt in Japanese: --help, an unknown option, a data folder that is missing or holds
# no pattern files, and bfnt check on a damaged file, under LANG=ja_JP.UTF-8 (a locale made
# here with localedef when the system has none) and under C.UTF-8 with LANGUAGE=ja; LANG=C
# keeps them English. Exits 77 (skipped) where no Japanese locale can be had.
#   messages_ja.sh ZAV BFNT
set -uo pipefail
zav=$1
bfnt=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Runs a command; its standard output, standard error and status land in $work/out, err, rc.
run() {
  "$@" >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
}

expect() {  # expect WHAT STREAM TEXT: the stream holds the text
  if ! grep -qF -- "$3" "$work/$2"; then
    echo "FAIL ($1): $2 lacks: $3"
    sed 's/^/    /' "$work/$2"
    failures=$((failures + 1))
  fi
}

expect_status() {
  if [[ $(cat "$work/rc") != "$2" ]]; then
    echo "FAIL ($1): status $(cat "$work/rc"), not $2"
    failures=$((failures + 1))
  fi
}

# The Japanese locale: the system's, or one made here.
source "$(dirname "$0")/japanese_locale.sh"

mkdir -p "$work/empty" "$work/damaged"
# A set whose first file ends inside its header.
printf 'BFNT\x1a\x00\x00' >"$work/damaged/zav16.bft"

# The cases, in each of the environments that ask for Japanese.
japanese() {  # japanese ENV...
  local env=("$@") name="$*"
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$zav" --help
  expect "$name --help" out "使い方: zav [ホストのオプション] [プログラムのオプション]"
  expect "$name --help" out "  --fullscreen          デスクトップの大きさで全画面表示します。"
  expect_status "$name --help" 0
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$zav" --bogus
  expect "$name bad option" err "zav: 不明なオプション '--bogus' です (zav --help を参照)"
  expect_status "$name bad option" 2
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$zav" --headless --data "$work/none"
  expect "$name missing data" err "zav: --data の値 '$work/none' が正しくありません (そのディレクトリはありません)"
  expect_status "$name missing data" 2
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$zav" --headless --fast --frames 1 --data "$work/empty"
  expect "$name empty data" out "error : can't load data"  # the program's own words stay
  expect "$name empty data" err "zav: ドライブ A: は $work/empty です。"
  expect "$name empty data" err "を開けませんでした (ファイルがありません)"
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${env[@]}" "$zav" --frames 1
  expect "$name no display" err "zav: ウィンドウを開けません: 画面がありません: DISPLAY も WAYLAND_DISPLAY も設定されていません。ウィンドウなしで動かすには --headless を付けてください"
  expect_status "$name no display" 1
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$bfnt" check "$work/damaged"
  expect "$name bfnt check" err "bfnt: $work/damaged/zav16.bft: オフセット 7: 32 バイトのヘッダーの途中でファイルが終わっています"
  expect_status "$name bfnt check" 2
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$bfnt" --help
  expect "$name bfnt --help" out "使い方:"
  expect "$name bfnt --help" out "  bfnt info FILE.bft                ヘッダー、拡張レコード、パレット、パターンを表示する"
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${env[@]}" "$bfnt" check
  expect "$name bfnt usage error" err "bfnt: DIR を 1 つ指定してください (使い方は bfnt --help)"
}

japanese LANG=C.UTF-8 LANGUAGE=ja
if [[ ${#ja_env[@]} -gt 0 ]]; then
  japanese "${ja_env[@]}"
  # --stats stays English, and its numbers in the C locale's form.
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${ja_env[@]}" "$zav" --headless --fast --frames 2 --stats -- /B
  expect "${ja_env[*]} --stats" err " frames in "
  if grep -q ' frames in [0-9]*,[0-9]' "$work/err"; then
    echo "FAIL (--stats): a decimal comma"
    failures=$((failures + 1))
  fi
fi

# LANG=C: English, even with LANGUAGE set (gettext leaves the C locale alone).
run env -u LC_ALL -u LC_MESSAGES LANG=C LANGUAGE=ja "$zav" --bogus
expect "LANG=C bad option" err "zav: unknown option '--bogus' (see zav --help)"
run env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C "$zav" --help
expect "LANG=C --help" out "Usage: zav [host options] [program options]"
run env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C "$zav" --headless --data "$work/none"
expect "LANG=C missing data" err "zav: bad value '$work/none' for --data (no such directory)"
run env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C "$bfnt" check "$work/damaged"
expect "LANG=C bfnt check" err "bfnt: $work/damaged/zav16.bft: offset 7: file ends inside the 32-byte header"
# A language without a catalogue: English.
run env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 LANGUAGE=fr "$zav" --bogus
expect "LANGUAGE=fr" err "zav: unknown option '--bogus' (see zav --help)"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures"
  exit 1
fi
if [[ ${#ja_env[@]} -eq 0 ]]; then
  echo "no ja_JP.UTF-8 locale (install locales): checked C.UTF-8 with LANGUAGE=ja only"
fi
echo "ok"
