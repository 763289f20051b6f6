#!/usr/bin/env bash
# 3D benchmark (not a test): the acyclic molecules of the public SMILES sets
# (ZINC and ChEMBL samples, filtered with RDKit), built in 3D with hydrogens
# by "halvex -i t=smiles -d wh" and by RDKit's ETKDG (AddHs + EmbedMolecule)
# in the same run. Prints molecules per second of both and their ratio, and
# the peak memory of halvex for the set and for four copies of it, with the
# part that is not the input and output texts the engine call holds.
#
#   bench/gen3d.sh [halvex binary (default build/halvex)]
set -euo pipefail
cd "$(dirname "$0")/.."
hx=$(realpath "${1:-build/halvex}")
py=/usr/bin/python3
bench=$(realpath ../shared/bench)

if [ ! -x /usr/bin/time ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null
fi
calc() { awk "BEGIN { print $* }"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" - "$bench" "$work/acyclic.smi" <<'PY'
import gzip, sys
from rdkit import Chem, RDLogger
RDLogger.DisableLog('rdApp.*')
out = []
for f in ('znp.50k.smi.gz', 'chembl_20_chiral.smi.gz'):
    for line in gzip.open(f'{sys.argv[1]}/{f}', 'rt'):
        p = line.split()
        m = Chem.MolFromSmiles(p[0]) if p else None
        if m is not None and m.GetNumAtoms() > 1 and m.GetRingInfo().NumRings() == 0:
            out.append(line.strip())
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
PY
n=$(wc -l < "$work/acyclic.smi")
for _ in 1 2 3 4; do cat "$work/acyclic.smi"; done > "$work/acyclic4.smi"
echo "input: $n acyclic molecules"

# halvex: fastest of three runs.
best=
for _ in 1 2 3; do
  t0=$(date +%s.%N)
  (cd "$work" && /usr/bin/time -v -o time.txt "$hx" -i t=smiles -d wh -t n acyclic.smi out.sdf 2>/dev/null)
  t1=$(date +%s.%N)
  s=$(calc "$t1 - $t0")
  if [ -z "$best" ] || [ "$(calc "($s < $best) ? 1 : 0")" = 1 ]; then best=$s; fi
done
kb1=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
built=$(grep -c '^\$\$\$\$' "$work/out.sdf" || true)
out1=$(stat -c %s "$work/out.sdf")
(cd "$work" && /usr/bin/time -v -o time4.txt "$hx" -i t=smiles -d wh -t n acyclic4.smi out4.sdf 2>/dev/null)
kb4=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time4.txt")
out4=$(stat -c %s "$work/out4.sdf")
in1=$(stat -c %s "$work/acyclic.smi")
hxrate=$(calc "$n / $best")
printf 'halvex  %7.2f s  %8.0f molecules/s  (%d of %d written; the rest fail the contact check)\n' "$best" "$hxrate" "$built" "$n"
printf 'halvex peak memory: %.1f MB for %d molecules, %.1f MB for %d; without the input and output texts %.1f MB and %.1f MB\n' \
  "$(calc "$kb1 / 1024")" "$n" "$(calc "$kb4 / 1024")" "$((4 * n))" \
  "$(calc "($kb1 * 1024 - $in1 - $out1) / 1048576")" "$(calc "($kb4 * 1024 - 4 * $in1 - $out4) / 1048576")"

"$py" - "$work/acyclic.smi" "$hxrate" <<'PY'
import sys, time
from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
RDLogger.DisableLog('rdApp.*')
mols = [Chem.MolFromSmiles(l.split()[0]) for l in open(sys.argv[1])]
t0 = time.perf_counter()
ok = 0
for m in mols:
    mh = Chem.AddHs(m)
    if AllChem.EmbedMolecule(mh, randomSeed=42) == 0:
        ok += 1
t = time.perf_counter() - t0
rate = len(mols) / t
print(f'RDKit   {t:7.2f} s  {rate:8.0f} molecules/s  ({ok} of {len(mols)} embedded)')
print(f'molecules/s, halvex / RDKit ETKDG: {float(sys.argv[2]) / rate:.1f} x')
PY
