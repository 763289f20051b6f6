#!/usr/bin/env python3
"""SD to CTX to SD: converts each SD file (plain or gzipped) to CTX and back
with the given halvex program (no 3D build) and counts the records that RDKit
reads back as the same molecule as the input record: the same atoms (element,
formal charge, isotope, radical electrons) and the same canonical SMILES
(double-bond marks left out; with --nostereo without any stereo).

    tools/ctxroundtrip.py [--nostereo] build/halvex file.sdf[.gz] ...

Exit code 1 when some record differs.
"""
import gzip
import os
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')


def records(text):
    return [r for r in text.split('$$$$\n') if r.strip()]


def molkey(block, stereo):
    m = Chem.MolFromMolBlock(block, removeHs=False, sanitize=False)
    if m is None:
        return None
    m.UpdatePropertyCache(strict=False)
    atoms = sorted((a.GetSymbol(), a.GetFormalCharge(), a.GetIsotope(), a.GetNumRadicalElectrons())
                   for a in m.GetAtoms())
    for b in m.GetBonds():
        b.SetStereo(Chem.BondStereo.STEREONONE)
        b.SetBondDir(Chem.BondDir.NONE)
    try:
        smiles = Chem.MolToSmiles(m, isomericSmiles=stereo)
    except Exception:  # noqa: BLE001 - a record RDKit cannot write counts as different
        smiles = None
    return atoms, smiles


def run(halvex, args):
    subprocess.run([halvex] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def main():
    args = sys.argv[1:]
    stereo = '--nostereo' not in args
    args = [a for a in args if a != '--nostereo']
    if len(args) < 2:
        sys.exit(__doc__)
    halvex, files = args[0], args[1:]
    bad = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in files:
            opener = gzip.open if path.endswith('.gz') else open
            with opener(path, 'rt') as f:
                text = f.read()
            sdf, ctx, back = (os.path.join(tmp, n) for n in ('in.sdf', 'out.ctx', 'back.sdf'))
            with open(sdf, 'w') as f:
                f.write(text)
            for p in (ctx, back):
                if os.path.exists(p):
                    os.remove(p)
            run(halvex, ['-d', 'no3d', '-o', 't=ctx', sdf, ctx])
            run(halvex, ['-d', 'no3d', '-i', 't=ctx', '-o', 't=sdf', ctx, back])
            ins = records(text)
            outs = records(open(back).read()) if os.path.exists(back) else []
            same = sum(1 for a, b in zip(ins, outs) if molkey(a, stereo) is not None and
                       molkey(a, stereo) == molkey(b, stereo))
            print('%s: %d of %d records the same molecule (%d written back)' %
                  (os.path.basename(path), same, len(ins), len(outs)))
            bad += len(ins) - same
    sys.exit(1 if bad else 0)


main()
