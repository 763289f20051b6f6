#!/usr/bin/env bash
# 3D benchmark (not a test): the acyclic molecules of the public SMILES sets
# (ZINC and ChEMBL samples, filtered with RDKit), and then a sample of their
# molecules with rings (every 20th of ZINC, every 4th of ChEMBL), built in 3D
# with hydrogens by "halvex -i t=smiles -d wh" and by RDKit's ETKDG (AddHs +
# EmbedMolecule) in the same run. Prints molecules per second of both and
# their ratio, and the peak memory of halvex for each set and for four copies
# of it (the command streams, so it should not grow); for the ring sample also the ten slowest records of halvex
# (processor time per record, from its "Elapsed time" lines) beside RDKit's
# time for the same molecule.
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

"$py" - "$bench" "$work/acyclic.smi" "$work/rings.smi" <<'PY'
import gzip, sys
from rdkit import Chem, RDLogger
RDLogger.DisableLog('rdApp.*')
out, ring = [], []
for f, step in (('znp.50k.smi.gz', 20), ('chembl_20_chiral.smi.gz', 4)):
    for i, line in enumerate(gzip.open(f'{sys.argv[1]}/{f}', 'rt')):
        p = line.split()
        m = Chem.MolFromSmiles(p[0]) if p else None
        if m is None or m.GetNumAtoms() < 2:
            continue
        if m.GetRingInfo().NumRings() == 0:
            out.append(line.strip())
        elif i % step == 0:
            ring.append(line.strip())
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
open(sys.argv[3], 'w').write('\n'.join(ring) + '\n')
PY
# halvex on one set: fastest of three runs (its messages kept in msg.txt),
# then the peak memory for the set and for four copies of it. Sets n and
# hxrate, prints its lines.
run_halvex() {
  local set=$1 best= s t0 t1 kb1 kb4 built
  n=$(wc -l < "$work/$set.smi")
  for _ in 1 2 3 4; do cat "$work/$set.smi"; done > "$work/${set}4.smi"
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    (cd "$work" && /usr/bin/time -v -o time.txt "$hx" -i t=smiles -d wh "$set.smi" out.sdf 2>msg.txt)
    t1=$(date +%s.%N)
    s=$(calc "$t1 - $t0")
    if [ -z "$best" ] || [ "$(calc "($s < $best) ? 1 : 0")" = 1 ]; then best=$s; fi
  done
  kb1=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  built=$(grep -c '^\$\$\$\$' "$work/out.sdf" || true)
  (cd "$work" && /usr/bin/time -v -o time4.txt "$hx" -i t=smiles -d wh -t n "${set}4.smi" out4.sdf 2>/dev/null)
  kb4=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time4.txt")
  hxrate=$(calc "$n / $best")
  printf 'halvex  %7.2f s  %8.0f molecules/s  (%d of %d written)\n' "$best" "$hxrate" "$built" "$n"
  printf 'halvex peak memory: %.1f MB for %d molecules, %.1f MB for %d\n' \
    "$(calc "$kb1 / 1024")" "$n" "$(calc "$kb4 / 1024")" "$((4 * n))"
}

echo "input: $(wc -l < "$work/acyclic.smi") acyclic molecules"
run_halvex acyclic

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

# Molecules with rings.
echo
echo "input: $(wc -l < "$work/rings.smi") molecules with rings"
run_halvex rings

"$py" - "$work/rings.smi" "$hxrate" "$work/msg.txt" <<'PY'
import sys, time
from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
RDLogger.DisableLog('rdApp.*')
lines = [l.split() for l in open(sys.argv[1])]
rd = []
t0 = time.perf_counter()
ok = 0
for p in lines:
    s = time.perf_counter()
    mh = Chem.AddHs(Chem.MolFromSmiles(p[0]))
    if AllChem.EmbedMolecule(mh, randomSeed=42) == 0:
        ok += 1
    rd.append(time.perf_counter() - s)
t = time.perf_counter() - t0
rate = len(lines) / t
print(f'RDKit   {t:7.2f} s  {rate:8.0f} molecules/s  ({ok} of {len(lines)} embedded)')
print(f'molecules/s, halvex / RDKit ETKDG: {float(sys.argv[2]) / rate:.1f} x')
# Processor time of every halvex record, in input order.
hx = {}
rec = 0
for l in open(sys.argv[3]):
    if 'RECORD no.:' in l:
        rec = int(l.split('RECORD no.:')[1].split()[0])
    elif l.startswith('   Elapsed time: ') and 1 <= rec <= len(lines):
        hx[rec - 1] = int(l.split()[2])
slow = sorted(hx, key=lambda i: -hx[i])[:10]
print('ten slowest halvex records (ms, processor time) beside RDKit (ms, wall clock):')
for i in slow:
    print(f'  {hx[i]:6d} {1000 * rd[i]:8.1f}  {" ".join(lines[i])}')
PY
