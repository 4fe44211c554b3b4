# Shared by the install and package tests. Each test gets BUILD (the build
# tree), WORK (a folder of its own, emptied first) and MULTIARCH.
set -euo pipefail
: "${BUILD:?}" "${WORK:?}" "${MULTIARCH:?}"
rm -rf "$WORK"
mkdir -p "$WORK"
unset LD_LIBRARY_PATH

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# stage PREFIX DESTDIR: cmake --install of the build tree.
stage() {
    DESTDIR="$2" cmake --install "$BUILD" --prefix "$1" >"$WORK/install-$(basename "$2").log" 2>&1 \
        || { cat "$WORK/install-$(basename "$2").log" >&2; echo "cmake --install failed" >&2; exit 1; }
}
