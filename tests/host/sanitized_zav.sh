#!/usr/bin/env bash
# zav of the sanitizer build, as the end-to-end scripts start it:
#   ZAV_SANITIZED=build-asan/zav tests/host/e2e_xvfb.sh tests/host/sanitized_zav.sh
# Two things of the machine are kept out of the way of the sanitizers' leak check:
#   - with no session bus named, libdbus forks dbus-launch to find one, while another thread
#     may be allocating; the sanitizer's allocator is not safe across such a fork and the child
#     can hang before its exec. No session bus is wanted here.
#   - Mesa's software GL driver, which a run on the GPU's path loads and SDL unloads again at
#     the end, leaves its allocations behind unreachable once it is gone. Loaded from the start
#     it stays, and what it holds stays reachable. (The question whether there is a GPU is
#     asked in a child process and loads nothing into zav.)
# A shared sanitizer runtime (GCC's) has to come first among preloaded libraries; clang's is
# linked into zav itself.
set -euo pipefail
zav=$(realpath "${ZAV_SANITIZED:?the sanitizer build of zav}")
preload=$(ldd "$zav" | awk '$1 ~ /^libasan\.so/ { print $3 }')
for swrast in /usr/lib/*/dri/swrast_dri.so; do
  [[ -f "$swrast" ]] && preload+="${preload:+ }$swrast" && break
done
export DBUS_SESSION_BUS_ADDRESS=disabled:
export LD_PRELOAD="$preload"
exec "$zav" "$@"
