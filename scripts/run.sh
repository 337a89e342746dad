#!/usr/bin/env bash
# Builds the program (build/run) and starts it against the built-in simulated
# units. Without a display it runs under Xvfb instead, saves a screenshot of
# the main window and the chooser, says where, and stops the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=1
fi

packages=(build-essential cmake qtbase5-dev qtbase5-dev-tools)
[ "$headless" -eq 1 ] && packages+=(xvfb xauth imagemagick)
"$root/scripts/deps.sh" "${packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target VorlanControl
program="$build/bin/VorlanControl"

if [ "$headless" -eq 0 ]; then
    exec "$program" "$@"
fi

shot="$build/screenshot.png"
rm -f "$shot"
echo "No display: running under Xvfb for a screenshot."
# Inside the virtual server: start, give the windows time to show, take the picture, stop.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" "${@:3}" &
    pid=$!
    sleep 5
    status=0
    if kill -0 "$pid" 2>/dev/null; then
        import -window root "$2" || status=1
        kill "$pid"
    else
        echo "The program ended before the screenshot." >&2
        status=1
    fi
    wait "$pid" 2>/dev/null || true
    exit "$status"
' run "$program" "$shot" "$@"
echo "Screenshot of the main window and the chooser: $shot"
