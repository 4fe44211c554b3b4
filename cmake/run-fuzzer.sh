#!/bin/sh
# One reproducible fuzz run: a fixed seed and number of runs, starting from
# every file in the seed folders.
# usage: run-fuzzer.sh FUZZER WORKDIR RUNS SEED MAX_LEN SEEDDIR...
set -eu
fuzzer=$1 work=$2 runs=$3 seed=$4 maxlen=$5
shift 5
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
for dir in "$@"; do
  for f in "$dir"/*; do
    [ -f "$f" ] && cp "$f" "$work/corpus/"
  done
done
if [ -z "$(ls "$work/corpus")" ]; then
  echo "run-fuzzer: no seeds in $*" >&2
  exit 1
fi
exec "$fuzzer" -seed="$seed" -runs="$runs" -max_len="$maxlen" -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus"
