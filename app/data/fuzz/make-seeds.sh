#!/bin/sh
# Seeds of the fuzz targets beyond the hand-written fixtures: generated
# measurements and a configuration, small enough to fuzz at full speed (the
# benchmark reads the large and hostile files).
# usage: make-seeds.sh DOSEDESK-CLI OUTDIR
set -eu
cli=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
"$cli" fixture "$out" --seed 1 --samples 30 --config >/dev/null
"$cli" fixture "$out" --seed 2 --samples 12 --period 5 --pause-start 3 --pause-length 2 --identification >/dev/null
