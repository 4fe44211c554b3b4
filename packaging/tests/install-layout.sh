#!/usr/bin/env bash
# cmake --install into a DESTDIR: every file where Debian expects it and
# nothing else; the library's links and name; each program's version and
# manual page; the programs run from there
# without LD_LIBRARY_PATH; the development files build a program; the
# installed dosedesk-cli reads a generated measurement. Then the same under
# another prefix.
. "$(dirname "$0")/common.sh"
EXPECTED_LIST=$1

D=$WORK/stage
stage /usr "$D"

# The installed files are exactly the list (symbolic links included).
(cd "$D" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$WORK/installed.txt"
sed -e '/^#/d' -e '/^$/d' -e "s|@MULTIARCH@|$MULTIARCH|g" "$EXPECTED_LIST" | sort >"$WORK/expected.txt"
diff -u "$WORK/expected.txt" "$WORK/installed.txt" || fail "the installed files differ from $EXPECTED_LIST (- expected, + installed)"

for p in dosedesk dosedesk-cli probe-server; do
    [ -x "$D/usr/bin/$p" ] || fail "usr/bin/$p is not executable"
done

LIB=$D/usr/lib/$MULTIARCH
[ "$(readlink "$LIB/libprobe-usb-driver.so")" = libprobe-usb-driver.so.1 ] || fail "libprobe-usb-driver.so does not link to .so.1"
[ "$(readlink "$LIB/libprobe-usb-driver.so.1")" = libprobe-usb-driver.so.1.0.0 ] || fail "libprobe-usb-driver.so.1 does not link to .so.1.0.0"
readelf -d "$LIB/libprobe-usb-driver.so.1.0.0" | grep -q 'SONAME.*\[libprobe-usb-driver\.so\.1\]' \
    || fail "the library's SONAME is not libprobe-usb-driver.so.1"
[ "$(readlink "$D/usr/share/java/probix-jni.jar")" = probix-jni-1.0.0.jar ] || fail "probix-jni.jar does not link to the versioned jar"

# Each program says its version (no display needed), and its manual page
# names it, reads without warnings from man, and holds no path of the build
# machine.
for p in dosedesk dosedesk-cli probe-server; do
    v=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$D/usr/bin/$p" --version 2>&1 | head -n 1)
    echo "$v" | grep -qE "^$p [0-9]+(\.[0-9]+)+\$" || fail "$p --version prints '$v'"
    page=$D/usr/share/man/man1/$p.1.gz
    zcat "$page" >"$WORK/$p.1" || { fail "$p has no manual page"; continue; }
    grep -qE "^\.TH \"?${p^^}\"? \"?1\"?" "$WORK/$p.1" || fail "the manual page of $p is not $p(1): $(head -n 3 "$WORK/$p.1")"
    grep -qF -- '\-\-version' "$WORK/$p.1" || fail "the manual page of $p does not list its options"
    grep -qF -e "$BUILD" -e "$(dirname "$BUILD")" "$WORK/$p.1" && fail "the manual page of $p names a build path"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about the page of $p: $warnings"
done

# The icon at each size is a PNG of that size.
for s in 48 128 256; do
    file "$D/usr/share/icons/hicolor/${s}x${s}/apps/dosedesk.png" | grep -q "PNG image data, $s x $s" \
        || fail "the ${s}x${s} icon is not a $s px PNG"
done

# resolves PROGRAM: where the loader finds libprobe-usb-driver.so.1 for it.
resolves() { realpath -q "$(ldd "$1" | awk '/libprobe-usb-driver\.so\.1 =>/ { print $3 }')" || true; }

# No installed program looks into the build tree; probe-server finds the
# library it was installed with.
for f in "$D/usr/bin/"* "$LIB/libprobe-usb-driver.so.1.0.0"; do
    readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -qF "$BUILD" && fail "$f searches the build tree for libraries"
done
[ "$(resolves "$D/usr/bin/probe-server")" = "$LIB/libprobe-usb-driver.so.1.0.0" ] \
    || fail "probe-server does not resolve the installed library: $(ldd "$D/usr/bin/probe-server" | grep probe)"
"$D/usr/bin/probe-server" --help >/dev/null || fail "the installed probe-server does not start"

# pkg-config names the prefix, and the header and library build a program.
grep -qx 'prefix=/usr' "$LIB/pkgconfig/probe-usb-driver.pc" || fail "probe-usb-driver.pc does not say prefix=/usr"
cat >"$WORK/probe-user.cpp" <<'CPP'
#include <probix/probe_usb_driver.h>
int main() { return Probix_FreeLibrary() == PROBE_OK ? 0 : 1; }
CPP
flags=$(PKG_CONFIG_PATH="$LIB/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$D" pkg-config --cflags --libs probe-usb-driver)
# shellcheck disable=SC2086
if c++ -std=c++17 "$WORK/probe-user.cpp" -o "$WORK/probe-user" $flags -Wl,-rpath,"$LIB"; then
    "$WORK/probe-user" || fail "a program built against the installed files fails"
else
    fail "a program does not build with the installed header and pkg-config file ($flags)"
fi

# The installed dosedesk-cli on a generated measurement.
CLI=$D/usr/bin/dosedesk-cli
"$CLI" fixture "$WORK/fixture" --seed 7 --config --id nvx2200_07 >"$WORK/fixture.txt" || fail "dosedesk-cli fixture failed"
base=$(head -n 1 "$WORK/fixture.txt")
[ "$base" = "$WORK/fixture/MED00007" ] || fail "dosedesk-cli fixture printed '$base' first"
"$CLI" dump "$base" >"$WORK/dump.json" || fail "dosedesk-cli dump failed"
grep -q '"nome_da_medicao": "MED00007"' "$WORK/dump.json" || fail "dump does not name the measurement"
grep -q '"amostras"' "$WORK/dump.json" || fail "dump has no samples"
"$CLI" config "$WORK/fixture/config_nvx2200.cfg" | grep -q nvx2200_07 || fail "dosedesk-cli config does not show the identifier"
"$CLI" dump "$WORK/fixture/none" >/dev/null 2>&1 && fail "dump of a missing measurement succeeded"

# Any prefix: the pkg-config file follows it, and probe-server still finds
# its library.
O=$WORK/stage-opt
stage /opt/dosedesk "$O"
grep -qx 'prefix=/opt/dosedesk' "$O/opt/dosedesk/lib/$MULTIARCH/pkgconfig/probe-usb-driver.pc" \
    || fail "probe-usb-driver.pc under /opt/dosedesk does not name that prefix"
[ "$(resolves "$O/opt/dosedesk/bin/probe-server")" = "$O/opt/dosedesk/lib/$MULTIARCH/libprobe-usb-driver.so.1.0.0" ] \
    || fail "probe-server under /opt/dosedesk does not resolve its library"

finish
