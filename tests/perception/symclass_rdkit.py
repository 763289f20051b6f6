"""Compares HALVEX symmetry classes with RDKit's canonical atom classes.

Reads the molecules as the engine saw them (written by the symmetry test):

    mol NAME NAT
    atom I ELEMENT HCOUNT RINGSIZE SYM NEIGHBOUR...
    end

HCOUNT is the number of hydrogens the invariant counts on top of explicit H
atoms, RINGSIZE the size of the smallest ring holding the atom (0 outside
rings) and SYM the engine's class. For each molecule an RDKit skeleton copy
of exactly this graph is ranked with CanonicalRankAtoms(breakTies=False):
all bonds single, no charges, no aromaticity, no stereo, no isotopes, and
the hydrogen counts fixed to the engine's. That compares the two
partitions on the same information the engine's invariant uses.

The engine refines its invariant 15 times, so atoms that lie more than 15
bonds away from everything that tells them apart (the middle of long
chains) stay together. For each molecule an exact colour refinement of the
same graph is run once for 15 rounds and once to convergence: where the two
differ, the engine's partition must equal the 15-round one and the
converged one must equal RDKit's.

Prints one line per disagreement and a summary; exit code 0 when all agree.
"""
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def readmols(path):
    mols, cur = [], None
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "mol":
                cur = {"name": w[1], "atoms": []}
            elif w[0] == "atom":
                el, h, rs, sym = (int(x) for x in w[2:6])
                cur["atoms"].append((el, h, rs, sym, [int(x) - 1 for x in w[6:]]))
            elif w[0] == "end":
                mols.append(cur)
                cur = None
    return mols


def partition(labels):
    groups = {}
    for i, v in enumerate(labels):
        groups.setdefault(v, []).append(i + 1)
    return sorted(tuple(g) for g in groups.values())


def rdkit_classes(atoms):
    rw = Chem.RWMol()
    for el, h, _, _, _ in atoms:
        a = Chem.Atom(el if 0 <= el <= 118 else 0)
        a.SetNoImplicit(True)
        a.SetNumExplicitHs(h)
        rw.AddAtom(a)
    for i, (_, _, _, _, nbs) in enumerate(atoms):
        for j in nbs:
            if i < j and rw.GetBondBetweenAtoms(i, j) is None:
                rw.AddBond(i, j, Chem.BondType.SINGLE)
    m = rw.GetMol()
    m.UpdatePropertyCache(strict=False)
    Chem.FastFindRings(m)
    return partition(Chem.CanonicalRankAtoms(m, breakTies=False, includeChirality=False, includeIsotopes=False))


def refine(atoms, rounds):
    """Exact colour refinement from the engine's initial invariant."""
    n = len(atoms)
    hcount = [h + sum(1 for j in nbs if atoms[j][0] == 1) for el, h, _, _, nbs in atoms]
    colour = [(el, hcount[i], len(nbs) + h, rs) for i, (el, h, rs, _, nbs) in enumerate(atoms)]
    colour = relabel(colour)
    r = 0
    while rounds is None or r < rounds:
        new = relabel([(colour[i], tuple(sorted(colour[j] for j in atoms[i][4]))) for i in range(n)])
        r += 1
        if rounds is None and len(set(new)) == len(set(colour)):
            break
        colour = new
    return partition(colour)


def relabel(values):
    ids = {v: k for k, v in enumerate(sorted(set(values)))}
    return [ids[v] for v in values]


def main():
    mols = readmols(sys.argv[1])
    bad = limited = 0
    for m in mols:
        atoms = m["atoms"]
        ours = partition([a[3] for a in atoms])
        ref = rdkit_classes(atoms)
        if ours == ref:
            continue
        wl15, wl = refine(atoms, 15), refine(atoms, None)
        if wl15 != wl and ours == wl15 and wl == ref:
            limited += 1
            continue
        bad += 1
        print("DIFFER %s: halvex %d classes %s | rdkit %d classes %s" % (m["name"], len(ours), ours, len(ref), ref))
    print("%d molecules: %d agree with RDKit, %d differ only by the 15-round limit, %d differ" %
          (len(mols), len(mols) - bad - limited, limited, bad))
    return 1 if bad or not mols else 0


if __name__ == "__main__":
    sys.exit(main())
