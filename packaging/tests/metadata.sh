#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass their validators,
# each alone and together as an installed tree (the metainfo's launchable
# names the installed desktop entry). Warnings count as failures.
. "$(dirname "$0")/common.sh"

D=$WORK/stage
stage /usr "$D"
desktop-file-validate "$D/usr/share/applications/dosedesk.desktop" || fail "desktop-file-validate found problems"
appstreamcli validate --no-net --strict --explain "$D"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate found problems"
appstreamcli validate-tree --no-net --strict --explain "$D" || fail "appstreamcli validate-tree found problems"
grep -qx 'Icon=dosedesk' "$D/usr/share/applications/dosedesk.desktop" || fail "the desktop entry does not use the installed icon"
finish
