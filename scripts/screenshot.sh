#!/usr/bin/env bash
# Runs inside a virtual X server (see run.sh): starts the program, takes a
# picture of the chooser as it opens, connects to the first demo unit with
# Return, takes a picture of the main window with that unit's tab, and saves
# both side by side. Arguments: program, picture file, program arguments.
set -euo pipefail
program=$1
shot=$2
shift 2

work=$(mktemp -d)
pid=""
finish() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "$1" >&2
    exit 1
}

alive() {
    kill -0 "$pid" 2>/dev/null || fail "The program ended before the screenshot."
}

# Waits up to 20 s for a shown window with exactly this title; prints its id.
shown_window() {
    local id
    for _ in $(seq 100); do
        alive
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    fail "No window \"$1\" showed up."
}

"$program" "$@" &
pid=$!

main=$(shown_window "Vorlan Control")
chooser=$(shown_window "Choose a Vorlan")
# The list refreshes every 500 ms and then selects the first unit.
sleep 1.5
import -window "$chooser" "$work/chooser.png"

# Return connects to the address in the box; the chooser hides once the tab is built.
xdotool windowfocus --sync "$chooser"
xdotool key Return
for _ in $(seq 150); do
    alive
    [ -z "$(xdotool search --onlyvisible --name '^Choose a Vorlan$' 2>/dev/null || true)" ] && break
    sleep 0.2
done
[ -z "$(xdotool search --onlyvisible --name '^Choose a Vorlan$' 2>/dev/null || true)" ] ||
    fail "Connecting to the first demo unit did not finish."
# Time for the view's first status line and refresh.
sleep 1
alive
import -window "$main" "$work/main.png"

montage "$work/main.png" "$work/chooser.png" -tile 2x1 -geometry +12+12 -gravity NorthWest \
    -background "#19232D" "$shot"
