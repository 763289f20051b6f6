#!/usr/bin/env bash
# Output identity check (not a test): runs "halvex -d no3d" and "halvex -d wh"
# on every record of the public sets of ../shared/bench and keeps the output
# and the messages with their time stamps masked (the SD header's date and
# time, the elapsed times of the statistics), and checks that naming the
# input and output files (-d no3d) gives what the standard streams give.
# With -r it compares them with a run saved before and names every file that
# differs.
#
#   bench/sameout.sh [-r REFDIR] OUTDIR [halvex binary (default build/halvex)]
#
# Exits 1 when a file differs from the reference or between the two forms.
set -euo pipefail
cd "$(dirname "$0")/.."
ref=
if [ "${1:-}" = -r ]; then ref=$(realpath "$2"); shift 2; fi
out=${1:?usage: bench/sameout.sh [-r REFDIR] OUTDIR [binary]}
hx=$(realpath "${2:-build/halvex}")
bench=$(realpath ../shared/bench)
mkdir -p "$out"
out=$(realpath "$out")
jobs=${JOBS:-3}

# The SD header's program line holds MMDDYYHHmm in columns 11-20.
masksd() { awk '{ n++ } n == 2 && length($0) >= 20 { $0 = substr($0, 1, 10) "MMDDYYHHmm" substr($0, 21) } /^\$\$\$\$/ { n = 0 } { print }'; }
maskmsg() { sed -E 's/[0-9]{2}\. [0-9]{2}\. [0-9]{4} [0-9]{2}:[0-9]{2}/DD. MM. YYYY hh:mm/; s/(Elapsed time: )[0-9]+ ms/\1N ms/; s/(Totally elapsed time: )[0-9]+ s/\1N s/'; }

# one SET MODE [files]: standard input to standard output, or with "files"
# the input and output named on the command line (kept as NAME.files.*).
one() {
  local set=$1 mode=$2 how=${3:-} name fmt w
  name=${set%%.*}.$mode
  case $set in *.smi.gz) fmt=smiles ;; *) fmt=sdf ;; esac
  w=$(mktemp -d)
  if [ "$how" = files ]; then
    name=$name.files
    zcat "$bench/$set" >"$w/in"
    (cd "$w" && "$hx" -i t=$fmt -d $mode in out.sd 2>msg.txt; echo "exit $?" >>msg.txt) || true
  else
    (cd "$w" && zcat "$bench/$set" | "$hx" -i t=$fmt -d $mode >out.sd 2>msg.txt; echo "exit $?" >>msg.txt) || true
  fi
  masksd <"$w/out.sd" >"$out/$name.sd"
  maskmsg <"$w/msg.txt" >"$out/$name.msg"
  rm -rf "$w"
}
export -f one masksd maskmsg
export hx bench out

sets="znp.50k.smi.gz chembl_20_chiral.smi.gz mols.1000.sdf.gz MMFF94_dative.sdf.gz"
{
  for s in $sets; do for m in no3d wh; do echo "$s $m -"; done; done
  for s in $sets; do echo "$s no3d files"; done
} | xargs -P "$jobs" -n 3 bash -c 'one "$0" "$1" "$2"'

# The file names give what the standard streams give.
status=0
for f in "$out"/*.files.*; do
  b=$(basename "$f")
  if cmp -s "$f" "$out/${b/.files/}"; then echo "same     $b (file names)"; else echo "DIFFERS  $b (file names)"; status=1; fi
done
if [ -n "$ref" ]; then
  for f in "$ref"/*; do
    b=$(basename "$f")
    case $b in *.files.*) continue ;; esac
    if cmp -s "$f" "$out/$b"; then echo "same     $b"; else echo "DIFFERS  $b"; status=1; fi
  done
fi
exit $status
