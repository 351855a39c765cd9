#!/usr/bin/env bash
# Runs the Windows build's tests under wine: wine-ctest.sh BUILD [ctest args...]
#
# Called inside xvfb-run. wine is booted once inside the same X session
# (its desktop process binds to the display the first process saw, and
# Vulkan instances fail without one) and its server is held for the whole
# run, so every test process joins the running wineserver instead of
# starting its own. WASAPI has no audio endpoint here: SDL's dummy driver
# is the default, and tests that check the mixed sound pick the disk one.
# Every skipped case is listed with its reason at the end.
set -euo pipefail
build=$(cd "$1" && pwd); shift
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

# Debian's wine has no preloader to reserve its fixed addresses before
# anything else is mapped, so now and then a process fails at start-up
# ("failed to map the shared user data") where address randomisation put
# a library in the way. Without randomisation, inherited by every process
# ctest starts, the layout is the same every time.
norandom=(setarch "$(uname -m)" -R)

mkdir -p "$WINEPREFIX"
"$WINESERVER" -p
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
"${norandom[@]}" "$WINE" wineboot --init >/dev/null 2>&1
# A case that faults ends at once with the fault's code as its status.
# wine's own debugger, which it starts for an unhandled fault, would hold
# the case on its crash dialog until the time-out, and without the dialog
# it ends the process with status 0, as if the case had passed. A
# debugger that cannot start leaves wine's "Unhandled page fault" line.
"${norandom[@]}" "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
  /v Debugger /d no-debugger /f >/dev/null
# A case that waits on a window nobody answers (a message box, a file
# dialog) fails after ten minutes instead of holding the run.
status=0
"${norandom[@]}" ctest --test-dir "$build" --output-on-failure --timeout 600 "$@" || status=$?

# The reasons come from the cases' own output: GoogleTest's skip message
# follows its "Skipped" line.
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; next }
  /: Skipped$/ { reason_next = 1; next }
  reason_next { if (name != "") print "  " name ": " $0; reason_next = 0; next }
' "$build/Testing/Temporary/LastTest.log" | sort -u >"$build/wine-skips.txt"
if [ -s "$build/wine-skips.txt" ]; then
  echo "wine: $(wc -l <"$build/wine-skips.txt") tests skipped:"
  cat "$build/wine-skips.txt"
else
  echo "wine: no test skipped"
fi
exit "$status"
