#!/usr/bin/env bash
# Runs the Windows build's tests under wine: wine-ctest.sh BUILD [ctest args...]
#
# Called inside xvfb-run. wine is booted once inside the same X session
# (its desktop process binds to the display the first process saw, and
# Vulkan instances fail without one) and its server is held for the whole
# run, so every test process joins the running wineserver instead of
# starting its own. WASAPI has no audio endpoint here: SDL's dummy driver
# is the default, and tests that check the mixed sound pick the disk one.
set -euo pipefail
build=$(cd "$1" && pwd); shift
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

mkdir -p "$WINEPREFIX"
"$WINESERVER" -p
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
"$WINE" wineboot --init >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure "$@"
