#!/bin/sh
# Seeds of the fuzz targets beyond the hand-written fixtures: generated
# measurements, and large files that reach the readers' slow paths (long
# observations, many repeated result lines, a long ruido record, a
# configuration after many CR LF lines, a sample file of empty lines).
# usage: make-seeds.sh DOSEDESK-CLI OUTDIR
set -eu
cli=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
"$cli" fixture "$out" --seed 1 --samples 40 --config >/dev/null
"$cli" fixture "$out" --seed 2 --samples 12 --period 5 --pause-start 3 --pause-length 2 --identification >/dev/null
"$cli" fixture "$out" --seed 3 --samples 3000 --name long >/dev/null

cr=$(printf '\r')
{
  sed -n '/^observacoes;/q;p' "$out/MED00002.head"
  printf 'observacoes;'
  yes "Ruído de prensa; pausa às 12h; protetor em uso.$cr" | head -n 2000
  printf ';\r\n'
} >"$out/long-observations.head"
{
  printf 'Resultados;\r\n'
  yes "dose;48.2;61.0;55.7;$cr" | head -n 8000
  printf 'freq;'
  yes '16;31.5;63;125;' | head -n 2000 | tr -d '\n'
  printf '\r\nruido;'
  yes '78.4;' | head -n 9000 | tr -d '\n'
  printf '\r\n75.0;69.8;\r\n'
} >"$out/repeated.hist"
{
  yes "$cr" | head -n 60000
  cat "$out/config_nvx2200.cfg"
} >"$out/after-blank-lines.cfg"
{
  printf 'Tempo;Pausa;\r\n'
  yes '' | head -n 100000
} >"$out/empty-lines.dat"
