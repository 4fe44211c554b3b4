#!/bin/sh
# Runs one fuzz target, seeded from the given folders.
# usage: run-fuzzer.sh FUZZER EXTENSION WORKDIR LIMIT MAXLEN SEEDDIR...
#   LIMIT runs=N     N inputs from a fresh corpus with a fixed seed: the same
#                    run every time (make test; set QT_HASH_SEED=0 as well)
#   LIMIT seconds=N  N seconds from the corpus kept in WORKDIR (make fuzz);
#                    what it finds stays for the next session
#   MAXLEN           the largest input in bytes; longer seeds are cut
set -eu
fuzzer=$1 ext=$2 work=$3 limit=$4 maxlen=$5
shift 5
case $limit in
  runs=*)
    # Without comparison tracing: it also records the compares of the
    # system's own code, whose temporary file names differ from run to run.
    rm -rf "$work"
    mode="-seed=1 -runs=${limit#runs=} -use_cmp=0" ;;
  seconds=*)
    mode="-max_total_time=${limit#seconds=}" ;;
  *)
    echo "run-fuzzer: LIMIT is runs=N or seconds=N, not $limit" >&2
    exit 2 ;;
esac
mkdir -p "$work/corpus" "$work/artifacts"
for dir in "$@"; do
  for f in "$dir"/*."$ext"; do
    [ -e "$f" ] && cp "$f" "$work/corpus/"
  done
done
if [ -z "$(ls "$work/corpus")" ]; then
  echo "run-fuzzer: no *.$ext seeds in $*" >&2
  exit 1
fi
# Inputs are small: one that runs for seconds hangs.
exec "$fuzzer" $mode -max_len="$maxlen" -timeout=5 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"
