# Sourced by the end-to-end scripts: a virtual X server of their own.
#
#   start_own_xvfb LOG [COMMAND PREFIX...]
#
# Starts Xvfb (1280 x 1024, no TCP; through the prefix, such as one that changes the user) on
# a display number picked at random from a wide range, and sets display (":N") and xvfb_pid;
# returns 1 when none could be started. Others test on this machine at the same time: a number
# taken in order from a short list may be taken by another run's server at the same moment
# (ours then fails to start, the other answers in its place, and goes away with its run, taking
# zav's display along). So the server is taken as ours only once its lock file names our Xvfb
# (or a child of the prefix's process).
start_own_xvfb() {
  local log=$1 n lock_pid
  shift
  display=""
  for _ in $(seq 20); do
    n=$(( 1000 + (RANDOM * 32768 + RANDOM) % 59000 ))
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    "$@" Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      lock_pid=$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock" || true)
      if [[ -n "$lock_pid" && ( $lock_pid == "$xvfb_pid" ||
            $(ps -o ppid= -p "$lock_pid" 2>/dev/null | tr -d ' ') == "$xvfb_pid" ) ]] &&
         xdpyinfo -display ":$n" >/dev/null 2>&1; then
        display=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  return 1
}
