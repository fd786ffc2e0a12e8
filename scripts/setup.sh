#!/usr/bin/env bash
# Installs what building and testing zav needs on Debian 12, and nothing that is already there.
#   scripts/setup.sh          build and run: compiler, CMake, SDL2, libpng, GoogleTest, Benchmark,
#                             gettext (the translations)
#   scripts/setup.sh --ci     also clang (fuzzing, sanitizers), Xvfb and X11 tools for the
#                             end-to-end tests, sway, swayidle, grim, wtype and weston for
#                             those on Wayland, dbus-x11 (whose autolaunch a run without a
#                             session bus must not start), XScreenSaver, the Debian packaging tools, and
#                             ImageMagick and Pillow for the PNG round trip, what --web
#                             brings with Chromium to run the page (and npm, for axe-core to
#                             check it), locales (ja_JP.UTF-8, made by the tests with
#                             localedef), and what --windows brings
#   scripts/setup.sh --web    also Debian's emscripten, for the web page (build-web/web)
#   scripts/setup.sh --windows  also mingw-w64 (its -posix compilers), Wine and NSIS, for
#                             build-win/zav.scr and build-win/zav-setup.exe, and what
#                             tests/win's scripts drive them with (Xvfb, xdotool, x11-utils,
#                             ImageMagick, Python's PIL)
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev
          libbenchmark-dev libwayland-dev gettext)
# The web page: emscripten builds it (with the prebuilt libraries of its Debian package, so
# nothing is downloaded), and CI runs it in headless Chromium.
if [[ "${1:-}" == "--web" || "${1:-}" == "--ci" ]]; then
  packages+=(emscripten python3)
fi
# The Windows screen saver: cross-built with mingw-w64 (GoogleTest from Debian's sources),
# tested under Wine on a virtual X server (driven by xdotool, looked at by x11-utils' xwininfo
# and xwd, ImageMagick and PIL), packed by NSIS.
if [[ "${1:-}" == "--windows" || "${1:-}" == "--ci" ]]; then
  packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 nsis xvfb xdotool x11-utils
             imagemagick python3-pil fonts-noto-cjk)
fi
if [[ "${1:-}" == "--ci" ]]; then
  packages+=(clang libclang-rt-14-dev xvfb x11-apps x11-utils imagemagick xdotool time
             libgl1-mesa-dri xscreensaver xscreensaver-data lintian debhelper devscripts
             dpkg-dev fakeroot desktop-file-utils python3-pil chromium
             sway swayidle grim wtype weston dbus-x11 xss-lock xautolock
             locales)
  # An npm that came with a Node.js of its own (not Debian's) would conflict with Debian's.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
