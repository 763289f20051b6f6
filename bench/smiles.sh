#!/usr/bin/env bash
# SMILES to SD without 3D generation, beside Open Babel on the same file:
# molecules per second of each and their ratio.
#   bench/smiles.sh [file.smi[.gz]] [halvex binary]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
input=${1:-$here/../shared/bench/znp.50k.smi.gz}
halvex=${2:-$here/build/halvex}
[ -x "$halvex" ] || { echo "no halvex binary at $halvex (build first)" >&2; exit 1; }
command -v obabel >/dev/null || { echo "obabel not found (apt-get install openbabel)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case "$input" in
  *.gz) zcat "$input" > "$work/in.smi" ;;
  *) cp "$input" "$work/in.smi" ;;
esac
n=$(grep -c '[^[:space:]]' "$work/in.smi")

now() { date +%s.%N; }
cd "$work"

t0=$(now)
"$halvex" -i t=smiles -o t=sdf -d no3d in.smi halvex.sdf 2> halvex.msg
t1=$(now)
obabel -ismi in.smi -osdf -O obabel.sdf 2> obabel.msg
t2=$(now)

hx=$(grep -c '^\$\$\$\$' halvex.sdf || true)
ob=$(grep -c '^\$\$\$\$' obabel.sdf || true)
awk -v n="$n" -v t0="$t0" -v t1="$t1" -v t2="$t2" -v hx="$hx" -v ob="$ob" 'BEGIN {
  th = t1 - t0; to = t2 - t1
  printf "input records      %d\n", n
  printf "halvex  %6d SD records in %7.2f s: %9.0f molecules/s\n", hx, th, n / th
  printf "obabel  %6d SD records in %7.2f s: %9.0f molecules/s\n", ob, to, n / to
  printf "ratio (halvex/obabel) %.1fx\n", to / th
}'
