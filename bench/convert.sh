#!/usr/bin/env bash
# Conversion benchmark (not a test): a large SD file (the PubChem sample
# mols.1000.sdf concatenated several times) converted with "halvex -d no3d"
# from SD to SD, RD and CTX, and with Open Babel from SD to SD in the same
# run. Prints records per second, peak memory (from /usr/bin/time -v) and the
# records-per-second ratio of halvex to Open Babel for SD to SD.
#
#   bench/convert.sh [copies (default 20)] [halvex binary (default build/halvex)]
#
# Each conversion runs REPS times (default 5); the fastest run counts, as the
# machine may be busy with other work.
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-20}
reps=${REPS:-5}
hx=$(realpath "${2:-build/halvex}")
src=$(realpath ../shared/bench/mols.1000.sdf.gz)

if [ ! -x /usr/bin/time ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null
fi

calc() { awk "BEGIN { print $* }"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq "$copies"); do zcat "$src"; done > "$work/in.sdf"
records=$(grep -c '^\$\$\$\$' "$work/in.sdf")
insize=$(stat -c %s "$work/in.sdf")
printf 'input: %d records, %.1f MB\n' "$records" "$(calc "$insize / 1048576")"

# run LABEL COMMAND...: runs the command (in $work) $reps times and keeps the
# fastest run: sets secs, cpu (user + system seconds), kb (peak resident
# memory) and rate.
run() {
  local label=$1
  shift
  local t0 t1 s k c
  secs=
  for _ in $(seq "$reps"); do
    t0=$(date +%s.%N)
    (cd "$work" && /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") || true
    t1=$(date +%s.%N)
    s=$(calc "$t1 - $t0")
    k=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    c=$(awk -F': ' '/User time|System time/ { t += $2 } END { print t }' "$work/time.txt")
    if [ -z "$secs" ] || [ "$(calc "($s < $secs) ? 1 : 0")" = 1 ]; then
      secs=$s
      kb=$k
      cpu=$c
    fi
  done
  rate=$(calc "$records / $secs")
  printf '%-16s %7.2f s (cpu %6.2f s)  %7.0f records/s  peak %7.1f MB (%.2f x input)\n' "$label" "$secs" "$cpu" \
    "$rate" "$(calc "$kb / 1024")" "$(calc "$kb * 1024 / $insize")"
}

run "halvex SD->SD" "$hx" -d no3d in.sdf out.sdf
hxrate=$rate
run "halvex SD->RD" "$hx" -d no3d -o t=rdf in.sdf out.rdf
if (cd "$work" && "$hx" -d no3d -o t=ctx </dev/null) 2>&1 >/dev/null | grep -q 'is not available in this version'; then
  echo "halvex SD->CTX   skipped: the CTX writer is not available in this version"
else
  run "halvex SD->CTX" "$hx" -d no3d -o t=ctx in.sdf out.ctx
fi
if command -v obabel >/dev/null; then
  run "obabel SD->SD" obabel -isdf in.sdf -osdf -O obabel.sdf
  printf 'SD->SD records/s, halvex / Open Babel: %.1f x\n' "$(calc "$hxrate / $rate")"
else
  echo "obabel not found: no comparison"
fi
