#!/usr/bin/env python3
"""Derives the torsion-angle library and writes the built-in table.

  tools/torlibgen.py derive SAMPLER   writes data/torlib.txt and data/torlib.cpp
  tools/torlibgen.py cpp              writes data/torlib.cpp from data/torlib.txt

SAMPLER is the torsample program built beside halvex (tools/torsample.cpp):
it types each molecule with the engine's own code and lists, for every
torsion the library search would look up, the patterns it would try (exact,
widened, reduced) with the torsion's atoms and angle. A row's counts come
from two public sources, both typed that way:

1. Experimental conformations: the ligands of ../shared/bench/platinum.1000.sdf.gz
   as bound in crystal structures, except the test set HELDOUT; every
   measured torsion adds one count to the 10-degree bin of its absolute angle.
2. Torsion preferences from small-molecule crystal structures
   (../shared/data/torsion-preferences/v2.txt, SMARTS with Fourier
   potentials, BSD-3, Guba et al. 2016), matched with RDKit onto the
   molecules of ../shared/bench/chembl_20_chiral.smi.gz the way their
   authors assign them (the first pattern that matches a bond gives the
   bond's torsion); the matched torsion adds one count spread over the bins
   by the Boltzmann weight exp(-V) of its potential.

Every pattern with at least MINCOUNT counts becomes a row; the rows of
tools/torlib_fixed.txt follow unchanged, the generic rules last. Needs
python3-rdkit (/usr/bin/python3). Run from the repository top."""
import gzip
import math
import os
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(TOP, "..", "shared", "bench")
PLATINUM = os.path.join(BENCH, "platinum.1000.sdf.gz")
CHEMBL = os.path.join(BENCH, "chembl_20_chiral.smi.gz")
PREFS = os.path.join(TOP, "..", "shared", "data", "torsion-preferences", "v2.txt")
TXT = os.path.join(TOP, "data", "torlib.txt")
FIXED = os.path.join(TOP, "tools", "torlib_fixed.txt")
CPP = os.path.join(TOP, "data", "torlib.cpp")
MINCOUNT = 12
FIRSTCODE = 600000
# Records 701..1000 of the (already shuffled) Platinum sample are the test set.
HELDOUT = range(701, 1001)


def rows(path):
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                yield line.split()


def sdrecords(path):
    """SD records of the file with their record number from 1."""
    with gzip.open(path, "rt") as f:
        rec, n = [], 0
        for line in f:
            rec.append(line)
            if line.startswith("$$$$"):
                n += 1
                yield n, "".join(rec)
                rec = []


def sample(sampler, text):
    """The sampler's lines: (record, p, a, b, q, angle or None, patterns)."""
    out = subprocess.run([sampler], input=text, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        f = line.split("\t")
        ang = None if f[5] == "nan" else float(f[5])
        yield int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), ang, f[6:]


def add(counts, patterns, bins):
    for p in patterns:
        h = counts.setdefault(p, [0.0] * 18)
        for k in range(18):
            h[k] += bins[k]


def experimental(sampler, counts):
    train = "".join(r for n, r in sdrecords(PLATINUM) if n not in HELDOUT)
    n = 0
    for _, _, _, _, _, ang, pats in sample(sampler, train):
        bins = [0.0] * 18
        bins[min(int(abs(ang) // 10), 17)] = 1.0
        add(counts, pats, bins)
        n += 1
    return n


def boltzmann(terms):
    """Share of each 10-degree bin of |angle| under exp(-V), V = sum Vk (1 + sk cos(k x))."""
    w = []
    for k in range(18):
        s = 0.0
        for j in range(10):
            x = math.radians(10 * k + j + 0.5)
            s += math.exp(-sum(v * (1 + sg * math.cos((m + 1) * x)) for m, (sg, v) in enumerate(terms)))
        w.append(s)
    t = sum(w)
    return [x / t for x in w]


def preferences(sampler, counts):
    from rdkit import Chem, RDLogger
    RDLogger.DisableLog("rdApp.*")
    prefs = []
    for r in rows(PREFS):
        q = Chem.MolFromSmarts(r[0])
        if q is None:
            continue
        order = sorted((a.GetAtomMapNum(), a.GetIdx()) for a in q.GetAtoms() if a.GetAtomMapNum())
        nums = [float(x) for x in r[1:13]]
        terms = [(nums[2 * i], nums[2 * i + 1]) for i in range(6)]
        prefs.append((q, [i for _, i in order], boltzmann(terms)))
    mols, blocks = [], []
    with gzip.open(CHEMBL, "rt") as f:
        for line in f:
            m = Chem.MolFromSmiles(line.split()[0]) if line.strip() else None
            if m is None:
                continue
            m = Chem.AddHs(m)
            mols.append(m)
            blocks.append(Chem.MolToMolBlock(m) + "$$$$\n")
    # The torsion of each bond: the first pattern that matches it, as its authors assign them.
    assigned = []
    for m in mols:
        tors = {}
        for q, idx, bins in prefs:
            for match in m.GetSubstructMatches(q, uniquify=False, maxMatches=10000):
                i, j, k, l = (match[x] + 1 for x in idx)
                key = (min(j, k), max(j, k))
                if key not in tors:
                    tors[key] = ((i, j, k, l), bins)
        assigned.append(tors)
    n = 0
    for rec, p, a, b, q, _, pats in sample(sampler, "".join(blocks)):
        hit = assigned[rec - 1].get((min(a, b), max(a, b)))
        if hit is None:
            continue
        (i, j, k, l), bins = hit
        if (p, a, b, q) in ((i, j, k, l), (l, k, j, i)):
            add(counts, pats, bins)
            n += 1
    return n


def derive(sampler):
    counts = {}
    nexp = experimental(sampler, counts)
    npref = preferences(sampler, counts)
    # One row per pattern text, at its most specific level of substituents.
    best = {}
    for p, h in counts.items():
        level, text = p.split(":", 1)
        if text not in best or int(level) < best[text][0]:
            best[text] = (int(level), [int(round(x)) for x in h])
    lines = ["# Torsion-angle library, written by tools/torlibgen.py: counts of torsions",
             "# measured in the Platinum sample (%d torsions; records outside %d..%d)" % (nexp, HELDOUT.start, HELDOUT.stop - 1),
             "# and of torsion preferences matched onto the ChEMBL sample (%d torsions)." % npref,
             "# atom1 bond12 atom2 bond23 atom3 bond34 atom4 code period range counts"]
    # Rows of one key are scored in library order and the first of equal
    # scores wins: substituents by type come before those by class, and those
    # before any heavy atom.
    code = FIRSTCODE
    for text in sorted(best, key=lambda t: (best[t][0], t)):
        h = best[text][1]
        if sum(h) < MINCOUNT:
            continue
        code += 1
        lines.append("%s %d 360 180 %s" % (text, code, " ".join(map(str, h))))
    with open(FIXED) as f:
        lines += [l.rstrip("\n") for l in f]
    with open(TXT, "w") as f:
        f.write("\n".join(lines) + "\n")


def cpp():
    out = ["// Generated by tools/torlibgen.py from data/torlib.txt; do not edit.",
           '#include "data/torlibdata.h"', "", "namespace hx {", "", "const torlibsrc torlibrows[] = {"]
    for r in rows(TXT):
        assert len(r) >= 11, r
        texts, code, period, rng, hist = r[:7], r[7], int(r[8]), int(r[9]), [int(x) for x in r[10:]]
        assert len(hist) == rng // 10 and sum(hist) >= MINCOUNT, r
        hist += [0] * (18 - len(hist))
        out.append('    {{%s}, "%s", %d, %d, {%s}},' % (", ".join('"%s"' % t for t in texts), code, period, rng,
                                                    ", ".join(map(str, hist))))
    out += ["};", "", "const int ntorlibrows = sizeof torlibrows / sizeof torlibrows[0];", "", "}  // namespace hx", ""]
    with open(CPP, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "derive":
        derive(sys.argv[2])
        cpp()
    elif len(sys.argv) == 2 and sys.argv[1] == "cpp":
        cpp()
    else:
        sys.exit(__doc__)
