#!/usr/bin/env bash
# Builds the program and runs every test: a normal build, one with
# AddressSanitizer and UndefinedBehaviorSanitizer, one with ThreadSanitizer.
# Pass config names (normal asan tsan) to run only those.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/runtimedir.sh"
"$root/scripts/deps.sh" build-essential cmake ninja-build qtbase5-dev qtbase5-dev-tools ca-certificates

. "$root/scripts/cmakebuild.sh"
configs=("$@")
[ ${#configs[@]} -eq 0 ] && configs=(normal asan tsan)

for config in "${configs[@]}"; do
    case "$config" in
        normal) sanitize="" ;;
        asan) sanitize="address" ;;
        tsan) sanitize="thread" ;;
        *) echo "Unknown config '$config' (normal, asan, tsan)" >&2; exit 2 ;;
    esac
    build="$root/build/$config"
    echo "=== $config build ==="
    cmake_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_WERROR=ON -DVORLAN_SANITIZE="$sanitize"
    cmake --build "$build" -j "$jobs"
    # The benchmark once on small sizes, to show that it still runs; it asserts no time.
    echo "=== $config benchmark (quick) ==="
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
        "$build/bin/vorlanbench" --quick
    echo "=== $config tests ==="
    (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
done
