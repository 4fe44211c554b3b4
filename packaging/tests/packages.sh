#!/usr/bin/env bash
# make package, read back: CPack builds the Debian packages from the build
# tree (no rebuild) into a folder of its own; each has its name, its files,
# dependencies from its binaries and between the packages, maintainer
# scripts that are valid shell; lintian reports no errors.
. "$(dirname "$0")/common.sh"
VERSION=$1
PROBE_VENDOR=$(echo "$2" | tr 'A-F' 'a-f')

(cd "$BUILD" && cpack -G DEB -B "$WORK" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; echo "cpack failed" >&2; exit 1; }

arch=$(dpkg --print-architecture)
deb() { echo "$WORK/$1_${VERSION}_$2.deb"; }
field() { dpkg-deb -f "$(deb "$1" "$2")" "$3"; }
# has PACKAGE ARCH PATH...: the package holds these files.
has() {
    local p=$1 a=$2; shift 2
    dpkg-deb -c "$(deb "$p" "$a")" | awk '{ print $6 }' | sed 's|^\./||' >"$WORK/$p.contents"
    for f in "$@"; do grep -qx "$f" "$WORK/$p.contents" || fail "$p does not hold $f"; done
}
# depends PACKAGE ARCH NAME...: Depends names these packages.
depends() {
    local p=$1 a=$2; shift 2
    local d; d=$(field "$p" "$a" Depends)
    for n in "$@"; do echo "$d" | tr ',|' '\n\n' | grep -qE "^ *$n( |$)" || fail "$p does not depend on $n: $d"; done
}

for p in dosedesk:$arch libprobe-usb-driver1:$arch libprobe-usb-driver-dev:$arch probe-server:$arch mcu-flashloader:all; do
    f=$(deb "${p%%:*}" "${p##*:}")
    [ -f "$f" ] || { fail "no package $(basename "$f") (have: $(cd "$WORK" && ls ./*.deb | tr '\n' ' '))"; continue; }
    [ "$(dpkg-deb -f "$f" Package)" = "${p%%:*}" ] || fail "$(basename "$f") is not named ${p%%:*}"
    dpkg-deb -f "$f" Maintainer | grep -qE '^.+ <[^@ ]+@[^@ ]+>$' || fail "$(basename "$f") has no maintainer address"
    [ "$(dpkg-deb -f "$f" Description | wc -l)" -ge 2 ] || fail "$(basename "$f") has no long description"
done
[ "$failures" -eq 0 ] || finish

has dosedesk "$arch" usr/bin/dosedesk usr/bin/dosedesk-cli usr/share/applications/dosedesk.desktop \
    usr/share/icons/hicolor/256x256/apps/dosedesk.png usr/share/metainfo/br.com.tervanis.dosedesk.metainfo.xml \
    usr/share/doc/dosedesk/copyright
depends dosedesk "$arch" libqt5core5a libqt5gui5 libqt5widgets5 libc6
has libprobe-usb-driver1 "$arch" "usr/lib/$MULTIARCH/libprobe-usb-driver.so.1" "usr/lib/$MULTIARCH/libprobe-usb-driver.so.1.0.0" \
    usr/lib/udev/rules.d/70-probix-probes.rules usr/share/java/probix-jni.jar
depends libprobe-usb-driver1 "$arch" libusb-1.0-0
has libprobe-usb-driver-dev "$arch" usr/include/probix/probe_usb_driver.h "usr/lib/$MULTIARCH/libprobe-usb-driver.so" \
    "usr/lib/$MULTIARCH/pkgconfig/probe-usb-driver.pc"
depends libprobe-usb-driver-dev "$arch" libprobe-usb-driver1
has probe-server "$arch" usr/bin/probe-server
depends probe-server "$arch" libprobe-usb-driver1
has mcu-flashloader all usr/share/mcu-flashloader/mcu-flashloader.elf

# Only the library package holds the library, and says which package
# provides it; its maintainer scripts reload udev for the probes' vendor.
grep -q 'libprobe-usb-driver\.so' "$WORK/dosedesk.contents" "$WORK/probe-server.contents" && fail "the library is packaged twice"
lib=$(deb libprobe-usb-driver1 "$arch")
dpkg-deb -I "$lib" shlibs | grep -qx "libprobe-usb-driver 1 libprobe-usb-driver1 (>= $VERSION)" || fail "the library's shlibs file is wrong"
dpkg-deb -I "$lib" triggers | grep -qx 'activate-noawait ldconfig' || fail "the library package does not trigger ldconfig"
for s in postinst postrm; do
    dpkg-deb -I "$lib" $s >"$WORK/$s"
    sh -n "$WORK/$s" || fail "$s is not valid shell"
    grep -q "for vendor in $PROBE_VENDOR; do" "$WORK/$s" || fail "$s does not trigger the probes' vendor $PROBE_VENDOR"
done

# lintian: no errors (it returns non-zero on them).
lintian --no-cfg --fail-on error "$WORK"/*.deb >"$WORK/lintian.txt" 2>&1 || { cat "$WORK/lintian.txt" >&2; fail "lintian reports errors"; }
grep -q '^E:' "$WORK/lintian.txt" && { cat "$WORK/lintian.txt" >&2; fail "lintian reports errors"; }
cat "$WORK/lintian.txt"

finish
