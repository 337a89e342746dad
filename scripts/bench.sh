#!/usr/bin/env bash
# Builds an optimised program in build/bench and runs the benchmark under the
# offscreen platform; arguments are passed on (--help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build-essential cmake ninja-build qtbase5-dev qtbase5-dev-tools ca-certificates
build="$root/build/bench"
. "$root/scripts/cmakebuild.sh"
cmake_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target vorlanbench
QT_QPA_PLATFORM=offscreen "$build/bin/vorlanbench" "$@"
