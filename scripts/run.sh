#!/usr/bin/env bash
# Builds the program (build/run) and starts it against the built-in simulated
# units. Without a display it runs under Xvfb instead, connects to the first
# demo unit, saves a picture of the main window with that unit's tab beside the
# chooser, says where, and stops the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/runtimedir.sh"
build="$root/build/run"

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=1
fi

packages=(build-essential cmake ninja-build qtbase5-dev qtbase5-dev-tools)
[ "$headless" -eq 1 ] && packages+=(xvfb xauth xdotool imagemagick)
"$root/scripts/deps.sh" "${packages[@]}"

. "$root/scripts/cmakebuild.sh"
cmake_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target VorlanControl
program="$build/bin/VorlanControl"

if [ "$headless" -eq 0 ]; then
    "$program" "$@"
    exit
fi

shot="$build/screenshot.png"
rm -f "$shot"
echo "No display: running under Xvfb for a screenshot."
xvfb-run -a -s "-screen 0 1280x800x24" "$root/scripts/screenshot.sh" "$program" "$shot" "$@"
echo "Screenshot of the main window with a demo unit connected, and the chooser: $shot"
