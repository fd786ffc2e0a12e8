# Sourced by the scripts under Wine: a work folder, a virtual X server on a display picked at
# random from a wide range, and a fresh Wine prefix in the work folder; all of it ended and
# removed on exit (only this session's processes). The caller sets screen (WxH) and defines
# fail; afterwards work, DISPLAY, WINEPREFIX and xvfb (its process) are set, and
# prefix_seconds says how long wineboot took.
work=$(mktemp -d)
pids=()
cleanup() {
  [[ -n ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for _ in $(seq 50); do
  n=$((RANDOM % 30000 + 2000))
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || fail "no free X display number"
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=($xvfb)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display: $(cat "$work/xvfb.log")"

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
prefix_start=$(date +%s.%N)
wineboot -i >/dev/null 2>&1 || fail "wineboot -i failed"
prefix_seconds=$(awk -v s="$prefix_start" -v e="$(date +%s.%N)" 'BEGIN {printf "%.1f", e - s}')
