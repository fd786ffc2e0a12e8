#!/usr/bin/env bash
# Each manual page renders with groff -ww -man (UTF-8, as man -l renders it) and no warning.
#   check_pages.sh PAGE...
set -uo pipefail
command -v groff >/dev/null || { echo "no groff"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(groff -ww -man -Tutf8 -Kutf8 "$page" 2>&1 >/dev/null)
  if [[ -n "$warnings" ]]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
exit $status
