# Sourced by the scripts: a private XDG_RUNTIME_DIR when none is set, so Qt has
# one and does not warn about it on every run; it goes when the script ends.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vorlan-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
