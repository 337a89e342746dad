# Sourced by the scripts: the number of jobs ($JOBS, or every core), and
# cmake_configure, which sets up a new build folder for Ninja and keeps the
# generator of one that exists. Needs $root.
jobs=${JOBS:-$(nproc)}
case "$jobs" in
    '' | *[!0-9]* | 0) echo "JOBS must be a positive whole number, not '$jobs'" >&2; exit 2 ;;
esac

# cmake_configure BUILD_FOLDER CMAKE_ARGUMENTS...
cmake_configure() {
    local build=$1
    shift
    local generator=()
    [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$root" -B "$build" "${generator[@]}" "$@" >/dev/null
}
