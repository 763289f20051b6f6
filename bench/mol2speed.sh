#!/usr/bin/env bash
# SD <-> MOL2 conversion speed without 3D generation (not a test), halvex
# against Open Babel in the same run. The input is the 3D sets of
# ../shared/bench (MMFF94_dative and platinum.1000, or those named in SETS)
# and MODELS 3D models halvex builds from the first SMILES of znp.50k (default
# 1000, 0 for none), concatenated several times; its MOL2 form is Open
# Babel's. Each direction runs as the command streams it (input and output
# files), "halvex -d no3d [-i t=mol2] [-o t=mol2] in out" against
# "obabel -i.. in -o.. -O out". Prints the CPU time (user + system) and wall
# time of each, records per CPU second, and the ratio of the records per CPU
# second: CPU time, as the machine may be busy with other work.
#
#   [SETS="platinum.1000 ..."] [MODELS=n] bench/mol2speed.sh [copies (default 5)] [halvex binary (default build/halvex)]
#
# Each conversion runs REPS times (default 3); the run with the least CPU
# time counts.
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-5}
reps=${REPS:-3}
models=${MODELS:-1000}
hx=$(realpath "${2:-build/halvex}")
bench=$(realpath ../shared/bench)

calc() { awk "BEGIN { print $* }"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in ${SETS:-MMFF94_dative platinum.1000}; do zcat "$bench/$f.sdf.gz"; done > "$work/one.sdf"
if [ "$models" -gt 0 ]; then
  { zcat "$bench/znp.50k.smi.gz" || true; } | head -n "$models" > "$work/models.smi"
  (cd "$work" && "$hx" -i t=smiles -d wh models.smi models.sdf 2>/dev/null)
  cat "$work/models.sdf" >> "$work/one.sdf"
fi
obabel "$work/one.sdf" -omol2 -O "$work/one.mol2" 2>/dev/null
for _ in $(seq "$copies"); do cat "$work/one.sdf"; done > "$work/in.sdf"
for _ in $(seq "$copies"); do cat "$work/one.mol2"; done > "$work/in.mol2"
records=$(grep -c '^@<TRIPOS>MOLECULE' "$work/in.mol2")
printf 'input: %d records, SD %.1f MB, MOL2 %.1f MB\n' "$records" \
  "$(calc "$(stat -c %s "$work/in.sdf") / 1048576")" "$(calc "$(stat -c %s "$work/in.mol2") / 1048576")"

# run LABEL COMMAND...: the run of least CPU time of $reps (in $work): sets
# cpu, wall and rate (records per CPU second).
run() {
  local label=$1
  shift
  local t c
  cpu=
  for _ in $(seq "$reps"); do
    t=$( { TIMEFORMAT='%3U %3S %3R'; time (cd "$work" && "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") || true; } 2>&1 )
    c=$(calc "$(echo "$t" | cut -d' ' -f1) + $(echo "$t" | cut -d' ' -f2)")
    if [ -z "$cpu" ] || [ "$(calc "($c < $cpu) ? 1 : 0")" = 1 ]; then cpu=$c; wall=$(echo "$t" | cut -d' ' -f3); fi
  done
  rate=$(calc "$records / $cpu")
  printf '%-20s %7.2f s CPU  %7.2f s wall  %7.0f records/s\n' "$label" "$cpu" "$wall" "$rate"
}

# direction FROM TO: both programs, the records each wrote, and the ratio.
direction() {
  local from=$1 to=$2 hxopt="-d no3d" f t
  [ "$from" = sdf ] || hxopt="$hxopt -i t=$from"
  [ "$to" = sdf ] || hxopt="$hxopt -o t=$to"
  f=${from^^} t=${to^^}
  f=${f/SDF/SD} t=${t/SDF/SD}
  # shellcheck disable=SC2086
  run "halvex $f->$t" "$hx" $hxopt "in.$from" "out.$to"
  local hxrate=$rate
  printf '   %d records written\n' "$(count "$to" "$work/out.$to")"
  run "obabel $f->$t" obabel -i"$from" "in.$from" -o"$to" -O "obabel.$to"
  printf '   %d records written\n' "$(count "$to" "$work/obabel.$to")"
  printf '%s->%s records per CPU second, halvex / Open Babel: %.1f x\n' "$f" "$t" "$(calc "$hxrate / $rate")"
}

count() {
  if [ "$1" = sdf ]; then grep -c '^\$\$\$\$' "$2"; else grep -c '^@<TRIPOS>MOLECULE' "$2"; fi
}

direction sdf mol2
direction mol2 sdf
