# Sourced by the scripts that run zav on a headless Wayland compositor (tests/host/e2e_wayland.sh,
# bench/wayland_run.sh): compositors run as a normal user, and sway headless.

# As root: runs the calling script again as the user zavtest (made when missing), from copies
# in a folder it can read, of zav with its pattern files, this file, the script and the other
# files named; the copies' paths replace the originals' in the arguments. Returns only when not
# root (or already the user's run); else exits with the script's status.
#   as_normal_user script zav [other files] -- [script's arguments]
as_normal_user() {
  [[ $(id -u) -eq 0 && -z "${ZAV_AS_NORMAL_USER:-}" ]] || return 0
  local script=$1 zav file copy status=0
  zav=$(realpath "$2")
  shift 2
  copy=$(mktemp -d)
  chmod 755 "$copy"
  cp "$zav" "$(dirname "$zav")"/zav*.bft "$script" "${BASH_SOURCE[0]}" "$copy/"
  local args=() copied=("$zav")
  while [[ $# -gt 0 && $1 != -- ]]; do
    cp "$1" "$copy/"
    copied+=("$(realpath "$1")")
    shift
  done
  [[ $# -gt 0 ]] && shift
  for file in "$@"; do
    local arg=$file original
    if [[ -f $file ]]; then
      for original in "${copied[@]}"; do
        [[ $(realpath "$file") == "$original" ]] && arg=$copy/$(basename "$original")
      done
    fi
    args+=("$arg")
  done
  chmod -R a+rX "$copy"
  id zavtest >/dev/null 2>&1 || useradd -m zavtest
  runuser -u zavtest -- env ZAV_AS_NORMAL_USER=1 PATH="$PATH" \
    bash "$copy/$(basename "$script")" "${args[@]}" || status=$?
  rm -rf "$copy"
  exit "$status"
}

# Starts sway headless (pixman, no input devices) with the given configuration in
# $XDG_RUNTIME_DIR, in the background, and sets WAYLAND_DISPLAY and SWAYSOCK for it and
# sway_pid; the socket's name is sway's, inside that folder of this run's own.
start_headless_sway() {  # config log
  # (A SWAYSOCK or WAYLAND_DISPLAY of an earlier sway would be taken for this one's.)
  env -u SWAYSOCK -u WAYLAND_DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$1" >"$2" 2>&1 &
  sway_pid=$!
  local socket=""
  for _ in $(seq 100); do
    socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-[0-9]*' ! -name '*.lock' -printf '%f\n' | head -1)
    [[ -n "$socket" ]] && break
    sleep 0.1
  done
  [[ -n "$socket" ]] || { echo "sway did not start: $(tail -5 "$2")" >&2; return 1; }
  export WAYLAND_DISPLAY=$socket
  SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*' | head -1)
  export SWAYSOCK
  for _ in $(seq 50); do swaymsg -t get_outputs >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "sway does not answer: $(tail -5 "$2")" >&2
  return 1
}
