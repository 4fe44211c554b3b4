#!/usr/bin/env bash
# The installed dosedesk, offscreen, with its prefix read-only and a new
# HOME: the local data goes to the user's data location, created on the
# first start readable by its user only, and nothing is written beside the
# program.
#
# A read-only prefix: for a normal user, the files without write permission;
# for root, who may write anyway, a read-only bind mount in a mount namespace
# of its own (unshare).
. "$(dirname "$0")/common.sh"

D=$WORK/stage
stage /usr "$D"
export HOME=$WORK/home
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export QT_QPA_PLATFORM=offscreen

if [ "$(id -u)" -ne 0 ]; then
    chmod -R a-w "$D/usr"
    trap 'chmod -R u+w "$D/usr"' EXIT
    runner=()
else
    if ! unshare -m true 2>/dev/null; then
        echo "SKIP: root cannot make a read-only prefix here (no mount namespace)"
        exit 77
    fi
    runner=(unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "$D/usr")
fi

DATA=$HOME/.local/share/dosedesk

# run_until SECONDS PATH... -- ARGS: starts the installed dosedesk with ARGS and
# waits until every PATH exists, then ends it. False when they do not appear.
run_until() {
    local seconds=$1; shift
    local paths=()
    while [ "$1" != -- ]; do paths+=("$1"); shift; done
    shift
    "${runner[@]}" "$D/usr/bin/dosedesk" "$@" >"$WORK/dosedesk.log" 2>&1 &
    local pid=$! ok=1
    for _ in $(seq $((seconds * 10))); do
        ok=0
        for p in "${paths[@]}"; do [ -e "$p" ] || ok=1; done
        [ $ok -eq 0 ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    return $ok
}

# First start: the folder is made while the language is asked (nobody
# answers here).
run_until 30 "$DATA" -- || { cat "$WORK/dosedesk.log" >&2; fail "the first start did not create $DATA"; finish; }

# Later starts with a stored language (as the question would have stored it)
# and the demo instrument: the archive and the demo drive in the same folder.
printf ':/Translate/ingles.qm' >"$DATA/lingua.lg"
run_until 30 "$DATA/Z2registros/Arquivos PDF" "$DATA/Z2registros/Perfil" "$DATA/demo-instrument/NVX2200" -- --demo \
    || { cat "$WORK/dosedesk.log" >&2; fail "dosedesk did not make its archive and demo drive in $DATA: $(cd "$DATA" && find . | tr '\n' ' ')"; }

# What dosedesk made for its data is its user's only: the data folder, the
# folders above it that were missing, the archive and the demo drive.
open=$(find "$HOME/.local" -type d ! -perm 700)
[ -z "$open" ] || fail "folders dosedesk made are open to other users: $open"

# Nothing beside the program (a failed write there would pass unnoticed).
extra=$(cd "$D/usr/bin" && ls -A | grep -vxE 'dosedesk|dosedesk-cli|probe-server' || true)
[ -z "$extra" ] || fail "dosedesk wrote beside itself: $extra"

finish
