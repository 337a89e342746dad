#!/usr/bin/env bash
# Builds an optimised program in build/bench and runs the benchmark under the
# offscreen platform; arguments are passed on (--help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build-essential cmake qtbase5-dev qtbase5-dev-tools ca-certificates
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vorlanbench
QT_QPA_PLATFORM=offscreen "$build/bin/vorlanbench" "$@"
