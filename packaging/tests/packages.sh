#!/usr/bin/env bash
# make package, read back: CPack builds the Debian packages from the build
# tree (no rebuild) into a folder of its own; together they hold every
# installed file, once; each has its name, its files,
# dependencies from its binaries and between the packages, maintainer
# scripts that are valid shell; every host program and shared library passes
# hardening-check; lintian reports no errors, and no missing manual page.
. "$(dirname "$0")/common.sh"
VERSION=$1
EXPECTED_LIST=$4
# vendor ID: as udev compares it, four lower-case digits
vendor() { printf '%04s' "$1" | tr ' A-F' '0a-f'; }
PROBE_VENDOR=$(vendor "$2")
DFU_VENDOR=$(vendor "$3")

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

for p in dosedesk:$arch libprobe-usb-driver1:$arch libprobe-usb-driver-java:all libprobe-usb-driver-dev:$arch \
    probe-server:$arch mcu-flashloader:all; do
    f=$(deb "${p%%:*}" "${p##*:}")
    [ -f "$f" ] || { fail "no package $(basename "$f") (have: $(cd "$WORK" && ls ./*.deb | tr '\n' ' '))"; continue; }
    [ "$(dpkg-deb -f "$f" Package)" = "${p%%:*}" ] || fail "$(basename "$f") is not named ${p%%:*}"
    dpkg-deb -f "$f" Maintainer | grep -qE '^.+ <[^@ ]+@[^@ ]+>$' || fail "$(basename "$f") has no maintainer address"
    [ "$(dpkg-deb -f "$f" Description | wc -l)" -ge 2 ] || fail "$(basename "$f") has no long description"
done
[ "$failures" -eq 0 ] || finish

has dosedesk "$arch" usr/bin/dosedesk usr/bin/dosedesk-cli usr/share/man/man1/dosedesk.1.gz \
    usr/share/man/man1/dosedesk-cli.1.gz usr/share/applications/dosedesk.desktop \
    usr/share/icons/hicolor/256x256/apps/dosedesk.png usr/share/metainfo/br.com.tervanis.dosedesk.metainfo.xml \
    usr/share/doc/dosedesk/copyright usr/lib/udev/rules.d/70-nvx2200-bootloader.rules
depends dosedesk "$arch" libqt5core5a libqt5gui5 libqt5widgets5 libqt5printsupport5 "libqcustomplot[0-9.]*" libusb-1.0-0 libc6 \
    fonts-liberation qttranslations5-l10n
has libprobe-usb-driver1 "$arch" "usr/lib/$MULTIARCH/libprobe-usb-driver.so.1" "usr/lib/$MULTIARCH/libprobe-usb-driver.so.1.0.0" \
    usr/lib/udev/rules.d/70-probix-probes.rules
depends libprobe-usb-driver1 "$arch" libusb-1.0-0
has libprobe-usb-driver-java all usr/share/java/probix-jni.jar usr/share/java/probix-jni-1.0.0.jar
depends libprobe-usb-driver-java all libprobe-usb-driver1
has libprobe-usb-driver-dev "$arch" usr/include/probix/probe_usb_driver.h "usr/lib/$MULTIARCH/libprobe-usb-driver.so" \
    "usr/lib/$MULTIARCH/pkgconfig/probe-usb-driver.pc"
depends libprobe-usb-driver-dev "$arch" libprobe-usb-driver1
has probe-server "$arch" usr/bin/probe-server usr/share/man/man1/probe-server.1.gz
depends probe-server "$arch" libprobe-usb-driver1
has mcu-flashloader all usr/share/mcu-flashloader/mcu-flashloader.elf

# Together the packages hold exactly what cmake --install installs: an
# install rule without its component would be left out of every package.
for f in "$WORK"/*.deb; do dpkg-deb -c "$f"; done | awk '{ print $6 }' | sed 's|^\./||' | grep -v '/$' | sort >"$WORK/packaged.txt"
sed -e '/^#/d' -e '/^$/d' -e "s|@MULTIARCH@|$MULTIARCH|g" "$EXPECTED_LIST" | sort >"$WORK/expected.txt"
diff -u "$WORK/expected.txt" "$WORK/packaged.txt" || fail "the packages do not hold what is installed (- installed, + packaged)"

# Only the library package holds the library, and says which package
# provides it.
grep -q 'libprobe-usb-driver\.so' "$WORK/dosedesk.contents" "$WORK/probe-server.contents" && fail "the library is packaged twice"
grep -q 'probix-jni' "$WORK/libprobe-usb-driver1.contents" && fail "the Java classes are still in the library's package"
lib=$(deb libprobe-usb-driver1 "$arch")
dpkg-deb -I "$lib" shlibs | grep -qx "libprobe-usb-driver 1 libprobe-usb-driver1 (>= $VERSION)" || fail "the library's shlibs file is wrong"
dpkg-deb -I "$lib" triggers | grep -qx 'activate-noawait ldconfig' || fail "the library package does not trigger ldconfig"

# The packages with udev rules reload udev for their devices' vendor.
for pv in "dosedesk:$arch:$DFU_VENDOR" "libprobe-usb-driver1:$arch:$PROBE_VENDOR"; do
    IFS=: read -r p a v <<<"$pv"
    for s in postinst postrm; do
        dpkg-deb -I "$(deb "$p" "$a")" $s >"$WORK/$p.$s" || { fail "$p has no $s"; continue; }
        sh -n "$WORK/$p.$s" || fail "$p's $s is not valid shell"
        grep -q "for vendor in $v; do" "$WORK/$p.$s" || fail "$p's $s does not trigger the vendor $v"
    done
done

# Debian's hardening on every host program and shared library the packages
# hold: stack protector, fortified calls, read-only relocations, immediate
# binding, PIE (shared libraries are position independent by nature).
# Control-flow protection is compiled in, but the binary is marked with it
# only when every object linked in is, the C library's start files included,
# which Debian 12's are not: that check is left out.
H=$WORK/extracted
for p in dosedesk libprobe-usb-driver1 libprobe-usb-driver-dev probe-server; do dpkg-deb -x "$(deb "$p" "$arch")" "$H"; done
elves=$(find "$H" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' sh {} \; -print | sort)
[ "$(echo "$elves" | grep -c .)" -ge 4 ] || fail "fewer binaries than expected in the packages: $elves"
for f in $elves; do
    hardening-check --nocfprotection "$f" >"$WORK/hardening.txt" 2>&1 || { cat "$WORK/hardening.txt" >&2; fail "${f#"$H"/} is not hardened"; }
done

# lintian: no errors (it returns non-zero on them).
lintian --no-cfg --fail-on error "$WORK"/*.deb >"$WORK/lintian.txt" 2>&1 || { cat "$WORK/lintian.txt" >&2; fail "lintian reports errors"; }
grep -q '^E:' "$WORK/lintian.txt" && { cat "$WORK/lintian.txt" >&2; fail "lintian reports errors"; }
grep -E '^W: .*no-manual-page' "$WORK/lintian.txt" >&2 && fail "a program has no manual page"
cat "$WORK/lintian.txt"

finish
