#!/usr/bin/env python3
"""Where the heavy-atom RMSD to experiment comes from: ring systems or chains.

Reads the folder that ../shared/tools/judge3d.py --keep DIR wrote for a 3D set
(out-TOOL.sdf per tool) and the SD file of the reference structures, and
prints per tool:
- the RMSD of the whole molecule (best over the molecule's symmetry);
- every ring system (rings sharing a bond) aligned on its own atoms, and again
  with its first exocyclic neighbours, which shows the directions of the
  substituents; by kind of ring system (aromatic, single ring with its size
  and sp3 atom count, fused, bridged);
- all ring atoms aligned together, which adds their relative placement;
- the RMSD of the whole molecule when each ring system (with its first
  neighbours) is given its experimental shape where the model puts it: how
  much better ring shapes alone could make the model;
- how often an exocyclic heavy atom at a saturated ring atom is axial in the
  model and equatorial in experiment or the other way round.
Atoms are paired through a substructure match on elements and connectivity,
so the tools may write their atoms in any order.

    /usr/bin/python3 bench/ringrmsd_rdkit.py REF.sdf KEEPDIR [--tools halvex,rdkit]
"""
import argparse
import collections
import gzip
import statistics

import numpy as np
from rdkit import Chem, RDLogger
from rdkit.Chem import rdqueries

RDLogger.DisableLog("rdApp.*")
ANYBOND = Chem.MolFromSmarts("*~*").GetBondWithIdx(0)


def load(path):
    f = gzip.open(path) if path.endswith(".gz") else open(path, "rb")
    return {m.GetProp("_Name"): Chem.RemoveAllHs(m)
            for m in Chem.ForwardSDMolSupplier(f, removeHs=False) if m is not None}


def skeleton(m):
    """Query on elements and connectivity only: bond orders and charges may be written differently."""
    w = Chem.RWMol(m)
    for a in m.GetAtoms():
        w.ReplaceAtom(a.GetIdx(), rdqueries.AtomNumEqualsQueryAtom(a.GetAtomicNum()))
    for b in m.GetBonds():
        w.ReplaceBond(b.GetIdx(), ANYBOND, preserveProps=False)
    return w


def superpose(P, Q):
    """Rotation and shift that put P onto Q (least squares)."""
    pc, qc = P.mean(0), Q.mean(0)
    u, _, vt = np.linalg.svd((P - pc).T @ (Q - qc))
    d = np.sign(np.linalg.det(vt.T @ u.T))
    r = vt.T @ np.diag([1, 1, d]) @ u.T
    return r, qc - r @ pc


def rms(P, Q):
    r, t = superpose(P, Q)
    return float(np.sqrt((((r @ P.T).T + t - Q) ** 2).sum() / len(P)))


def ring_systems(m):
    systems = []
    for ring in m.GetRingInfo().AtomRings():
        atoms, rings = set(ring), [ring]
        for s in [s for s in systems if len(s[0] & atoms) >= 2]:
            systems.remove(s)
            atoms |= s[0]
            rings += s[1]
        systems.append((atoms, rings))
    return systems


def kind(m, rings):
    nonarom = [r for r in rings if not all(m.GetAtomWithIdx(i).GetIsAromatic() for i in r)]
    if not nonarom:
        return "aromatic"
    if len(rings) == 1:
        sp3 = sum(m.GetAtomWithIdx(i).GetHybridization() == Chem.HybridizationType.SP3 for i in rings[0])
        return "ring of %d, %d sp3" % (len(rings[0]), sp3)
    if any(len(set(a) & set(b)) > 2 for a in rings for b in rings if a is not b):
        return "bridged"
    return "fused, %d rings" % len(rings)


def axial(P, ring, a, x):
    pts = P[list(ring)]
    normal = np.linalg.svd(pts - pts.mean(0))[2][2]
    v = P[x] - P[a]
    return abs(v @ normal) / np.linalg.norm(v) > 0.65


def med(v):
    return "%.3f" % statistics.median(v) if v else "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("ref")
    ap.add_argument("keep")
    ap.add_argument("--tools", default="halvex,rdkit")
    args = ap.parse_args()
    ref = load(args.ref)
    for tool in args.tools.split(","):
        models = load("%s/out-%s.sdf" % (args.keep, tool))
        whole, swapped, ringall, axeq = [], [], [], [0, 0]
        bykind = collections.defaultdict(lambda: ([], []))
        for name, r in ref.items():
            m = models.get(name)
            if m is None:
                continue
            matches = m.GetSubstructMatches(skeleton(r), uniquify=False, maxMatches=2000)
            if not matches:
                continue
            R = r.GetConformer().GetPositions()
            M0 = m.GetConformer().GetPositions()
            best = min(matches, key=lambda mt: rms(M0[list(mt)], R))
            M = M0[list(best)]
            whole.append(rms(M, R))
            X = M.copy()
            systems = ring_systems(r)
            for atoms, rings in systems:
                idx = sorted(atoms)
                ext = sorted(atoms | {n.GetIdx() for i in idx for n in r.GetAtomWithIdx(i).GetNeighbors()})
                k = bykind[kind(r, rings)]
                # the ring system's own symmetry: its best pairing, not the whole molecule's
                k[0].append(min(rms(M0[[mt[i] for i in idx]], R[idx]) for mt in matches))
                k[1].append(min(rms(M0[[mt[i] for i in ext]], R[ext]) for mt in matches))
                rot, shift = superpose(R[ext], M[ext])
                X[ext] = (rot @ R[ext].T).T + shift
            swapped.append(rms(X, R))
            allring = sorted(set().union(*[a for a, _ in systems])) if systems else []
            if len(allring) >= 3:
                ringall.append(rms(M[allring], R[allring]))
            for ring in r.GetRingInfo().AtomRings():
                if len(ring) > 7 or any(r.GetAtomWithIdx(i).GetIsAromatic() for i in ring):
                    continue
                for a in ring:
                    at = r.GetAtomWithIdx(a)
                    exo = [n.GetIdx() for n in at.GetNeighbors() if n.GetIdx() not in ring]
                    if at.GetHybridization() == Chem.HybridizationType.SP3 and len(exo) == 1:
                        axeq[0] += axial(R, ring, a, exo[0]) != axial(M, ring, a, exo[0])
                        axeq[1] += 1
        print("== %s: %d records, median RMSD %s (%d below 1.2)" % (tool, len(whole), med(whole), sum(v < 1.2 for v in whole)))
        print("   experimental ring shapes with first neighbours swapped in: median %s (%d below 1.2)" % (
            med(swapped), sum(v < 1.2 for v in swapped)))
        print("   all ring atoms aligned together: median %s" % med(ringall))
        print("   axial/equatorial differs from experiment: %d of %d exocyclic atoms" % tuple(axeq))
        allsys = [v for k in bykind.values() for v in k[0]]
        print("   %-20s %5d  ring atoms median %s  with neighbours %s" % (
            "all ring systems", len(allsys), med(allsys), med([v for k in bykind.values() for v in k[1]])))
        for k, (a, b) in sorted(bykind.items(), key=lambda kv: -len(kv[1][0])):
            print("   %-20s %5d  ring atoms median %s  with neighbours %s  (sum %.1f)" % (k, len(a), med(a), med(b), sum(a)))


if __name__ == "__main__":
    main()
