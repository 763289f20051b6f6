#!/usr/bin/env bash
# MOL2 input speed (not a test): the 3D sets of ../shared/bench
# (MMFF94_dative, platinum.1000 and mols.1000, or those named in SETS)
# written as MOL2 by Open Babel and concatenated several times, converted to
# SD with "halvex -i t=mol2 -d no3d" and with Open Babel (-imol2 -osdf) in
# the same run. Prints records per second of each and their ratio.
#
#   [SETS="platinum.1000 ..."] bench/mol2speed.sh [copies (default 5)] [halvex binary (default build/halvex)]
#
# Each conversion runs REPS times (default 3); the fastest run counts, as the
# machine may be busy with other work.
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-5}
reps=${REPS:-3}
hx=$(realpath "${2:-build/halvex}")
bench=$(realpath ../shared/bench)

calc() { awk "BEGIN { print $* }"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in ${SETS:-MMFF94_dative platinum.1000 mols.1000}; do zcat "$bench/$f.sdf.gz"; done > "$work/one.sdf"
obabel "$work/one.sdf" -omol2 -O "$work/one.mol2" 2>/dev/null
for _ in $(seq "$copies"); do cat "$work/one.mol2"; done > "$work/in.mol2"
records=$(grep -c '^@<TRIPOS>MOLECULE' "$work/in.mol2")
printf 'input: %d records, %.1f MB\n' "$records" "$(calc "$(stat -c %s "$work/in.mol2") / 1048576")"

# run LABEL COMMAND...: the fastest of $reps runs (in $work): sets secs and rate.
run() {
  local label=$1
  shift
  local t0 t1 s
  secs=
  for _ in $(seq "$reps"); do
    t0=$(date +%s.%N)
    (cd "$work" && "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") || true
    t1=$(date +%s.%N)
    s=$(calc "$t1 - $t0")
    if [ -z "$secs" ] || [ "$(calc "($s < $secs) ? 1 : 0")" = 1 ]; then secs=$s; fi
  done
  rate=$(calc "$records / $secs")
  printf '%-20s %7.2f s  %7.0f records/s\n' "$label" "$secs" "$rate"
}

run "halvex MOL2->SD" "$hx" -i t=mol2 -d no3d in.mol2 out.sdf
hxrate=$rate
printf '   %d records written\n' "$(grep -c '^\$\$\$\$' "$work/out.sdf")"
run "obabel MOL2->SD" obabel -imol2 in.mol2 -osdf -O obabel.sdf
printf '   %d records written\n' "$(grep -c '^\$\$\$\$' "$work/obabel.sdf")"
printf 'MOL2->SD records/s, halvex / Open Babel: %.1f x\n' "$(calc "$hxrate / $rate")"
