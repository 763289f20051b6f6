#!/usr/bin/env python3
"""Hydrogens put back on given 3D structures, beside RDKit (a measurement).

Takes 3D SD records with explicit hydrogens (default: the MMFF94 validation
set), removes the hydrogens with RDKit and hands the heavy-atom structures
to "halvex -d no3d,wh" and to RDKit's AddHs(addCoords=True). For both it
prints: hydrogens put back (per parent atom against the reference), X-H
bond lengths by element, the deviation of the angles at each parent from
the ideal ones of its hybridisation and from the reference structure, the
distance of the hydrogens whose place the heavy atoms fix (aromatic CH, CH2
in rings, NH of amides) to the nearest reference hydrogen on the same
parent, and the heavy-atom RMSD to the input (in place: both tools keep
the given coordinates, so no superposition is needed).

    /usr/bin/python3 bench/addh3d_rdkit.py [--halvex build/halvex] [--check] [file.sdf.gz]

With --check the exit code is 1 when halvex leaves a hydrogen out, moves a
given atom, puts the hydrogens whose place is fixed further from the
reference than RDKit does (medians more than 0.02 A apart) or puts more than
2% of the angles at regular parents off their ideal value by over 3 degrees.
"""
import argparse
import collections
import gzip
import math
import statistics
import subprocess
import sys

import numpy as np
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")

FIXED_LIMIT = 0.15  # angstrom
ANGLE_LIMIT = 3.0   # degrees
IDEAL = {Chem.HybridizationType.SP3: 109.47, Chem.HybridizationType.SP2: 120.0, Chem.HybridizationType.SP: 180.0}


def angle(p, c, q):
    u, v = p - c, q - c
    x = np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))
    return math.degrees(math.acos(max(-1.0, min(1.0, x))))


def fixedkind(mol, parent):
    """The kind of hydrogen whose place the heavy atoms fix, or None."""
    hs = parent.GetTotalNumHs(includeNeighbors=True)
    heavy = [n for n in parent.GetNeighbors() if n.GetAtomicNum() > 1]
    if parent.GetIsAromatic() and hs == 1:
        return "aromatic CH" if parent.GetSymbol() == "C" else "aromatic %sH" % parent.GetSymbol()
    if parent.GetSymbol() == "C" and parent.IsInRing() and hs == 2 and len(heavy) == 2:
        return "CH2 in a ring"
    if parent.GetSymbol() == "N" and hs == 1 and len(heavy) == 2:
        for n in heavy:
            if n.GetSymbol() == "C" and any(b.GetBondType() == Chem.BondType.DOUBLE and
                                            b.GetOtherAtom(n).GetSymbol() == "O" for b in n.GetBonds()):
                return "NH of an amide"
    return None


class Tally:
    def __init__(self):
        self.records = self.failed = self.hwant = self.hgot = self.parentsbad = 0
        self.lengths = collections.defaultdict(list)
        self.idealdev = []
        self.regulardev = []  # at parents whose given angles are ideal themselves
        self.refdev = []
        self.fixed = collections.defaultdict(list)
        self.rmsd = []

    def add(self, ref, noh, out):
        """ref: the record with its hydrogens; noh: the heavy atoms handed
        over; out: the result with hydrogens. Atoms are matched by their
        places: the heavy atoms keep theirs (the tools may renumber)."""
        self.records += 1
        if out is None:
            self.failed += 1
            return
        rp = ref.GetConformer().GetPositions()
        np_ = noh.GetConformer().GetPositions()
        op = out.GetConformer().GetPositions()

        def nearest(points, x):
            d = np.linalg.norm(points - x, axis=1)
            return int(np.argmin(d)), float(np.min(d))

        heavy = [k for k in range(noh.GetNumAtoms()) if noh.GetAtomWithIdx(k).GetAtomicNum() > 1]
        refof, outof = {}, {}
        for k in heavy:
            refof[k], _ = nearest(rp, np_[k])
            outof[k], d = nearest(op, np_[k])
            if d > 0.01 or out.GetAtomWithIdx(outof[k]).GetAtomicNum() != noh.GetAtomWithIdx(k).GetAtomicNum():
                self.failed += 1
                return
        self.rmsd.append(math.sqrt(sum(np.sum((op[outof[k]] - np_[k]) ** 2) for k in heavy) / len(heavy)))
        heavyout = {outof[k]: k for k in heavy}
        for k in heavy:
            ri, oi = refof[k], outof[k]
            ra, oa = ref.GetAtomWithIdx(ri), out.GetAtomWithIdx(oi)
            rh = [n.GetIdx() for n in ra.GetNeighbors() if n.GetAtomicNum() == 1]
            oh = [n.GetIdx() for n in oa.GetNeighbors() if n.GetAtomicNum() == 1]
            self.hwant += len(rh)
            self.hgot += min(len(oh), len(rh))
            if len(oh) != len(rh):
                self.parentsbad += 1
            others = [n.GetIdx() for n in oa.GetNeighbors()]
            kind = fixedkind(ref, ra)
            ideal = IDEAL.get(ra.GetHybridization())
            given = [y for y in others if y in heavyout]
            regular = ideal is not None and all(abs(angle(op[y], op[oi], op[z]) - ideal) <= ANGLE_LIMIT
                                                for i, y in enumerate(given) for z in given[i + 1:])
            for h in oh:
                self.lengths["%s-H" % oa.GetSymbol()].append(np.linalg.norm(op[h] - op[oi]))
                for y in others:
                    if y != h and ideal is not None:
                        dev = abs(angle(op[h], op[oi], op[y]) - ideal)
                        self.idealdev.append(dev)
                        if regular:
                            self.regulardev.append(dev)
                if not rh:
                    continue
                near = min(rh, key=lambda x: np.linalg.norm(rp[x] - op[h]))
                if kind:
                    self.fixed[kind].append(np.linalg.norm(rp[near] - op[h]))
                # The angles of the matched reference hydrogen.
                for y in others:
                    if y != h and y in heavyout:
                        ry = refof[heavyout[y]]
                        self.refdev.append(abs(angle(op[h], op[oi], op[y]) - angle(rp[near], rp[ri], rp[ry])))

    def problems(self, peer):
        """What fails the check, compared with the peer's tally."""
        out = []
        if self.failed or self.hgot != self.hwant or self.parentsbad:
            out.append("hydrogens missing or records not usable")
        if self.rmsd and max(self.rmsd) > 0.001:
            out.append("given atoms moved")
        for k, v in self.fixed.items():
            if peer.fixed.get(k) and statistics.median(v) > statistics.median(peer.fixed[k]) + 0.02:
                out.append("%s further from the reference than the peer's" % k)
        v = self.regulardev
        if v and sum(x > ANGLE_LIMIT for x in v) > 0.02 * len(v):
            out.append("angles at regular parents off their ideal values")
        return out

    def report(self, tool):
        print("%s: %d records, %d not usable; hydrogens %d of %d put back, %d parents with another count" %
              (tool, self.records, self.failed, self.hgot, self.hwant, self.parentsbad))
        for k in sorted(self.lengths):
            v = self.lengths[k]
            print("   %-5s %5d bonds: mean %.3f A, min %.3f, max %.3f" % (k, len(v), statistics.mean(v), min(v), max(v)))
        if self.idealdev:
            v = self.idealdev
            print("   angles at the parent from the ideal of its hybridisation: median %.1f deg, %.1f%% within %.0f deg"
                  % (statistics.median(v), 100.0 * sum(x <= ANGLE_LIMIT for x in v) / len(v), ANGLE_LIMIT))
        if self.regulardev:
            v = self.regulardev
            print("   the same at parents whose given angles are within %.0f deg of it: median %.1f deg, "
                  "%.1f%% within %.0f deg, max %.1f" % (ANGLE_LIMIT, statistics.median(v),
                                                     100.0 * sum(x <= ANGLE_LIMIT for x in v) / len(v), ANGLE_LIMIT,
                                                     max(v)))
        if self.refdev:
            v = self.refdev
            print("   angles at the parent from the reference: median %.1f deg, %.1f%% within %.0f deg"
                  % (statistics.median(v), 100.0 * sum(x <= ANGLE_LIMIT for x in v) / len(v), ANGLE_LIMIT))
        for k in sorted(self.fixed):
            v = self.fixed[k]
            print("   %-14s %5d H: median %.3f A from the reference H, %.1f%% within %.2f A, max %.3f" %
                  (k, len(v), statistics.median(v), 100.0 * sum(x <= FIXED_LIMIT for x in v) / len(v), FIXED_LIMIT,
                   max(v)))
        if self.rmsd:
            print("   heavy atoms: largest RMSD to the input %.5f A (no superposition needed)" % max(self.rmsd))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--halvex", default="build/halvex")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("file", nargs="?", default="../shared/bench/MMFF94_dative.sdf.gz")
    args = ap.parse_args()
    opener = gzip.open if args.file.endswith(".gz") else open
    refs, nohs = [], []
    for m in Chem.ForwardSDMolSupplier(opener(args.file, "rb"), removeHs=False):
        if m is None:
            continue
        noh = Chem.RemoveHs(m)
        if noh.GetNumAtoms() == m.GetNumAtoms():
            continue
        refs.append(m)
        nohs.append(noh)
    text = "".join(Chem.MolToMolBlock(m) + "$$$$\n" for m in nohs)
    run = subprocess.run([args.halvex, "-t", "n", "-d", "no3d,wh"], input=text, capture_output=True, text=True)
    sup = Chem.SDMolSupplier()
    sup.SetData(run.stdout, removeHs=False, sanitize=False)
    outs = list(sup)
    if len(outs) != len(refs):
        print("halvex wrote %d records for %d" % (len(outs), len(refs)))
        return 1
    hx, rd = Tally(), Tally()
    for ref, noh, out in zip(refs, nohs, outs):
        if out is not None:
            out.UpdatePropertyCache(strict=False)
        hx.add(ref, noh, out)
        rd.add(ref, noh, Chem.AddHs(noh, addCoords=True))
    hx.report("halvex -d no3d,wh")
    rd.report("RDKit AddHs(addCoords=True)")
    if args.check:
        bad = hx.problems(rd)
        for b in bad:
            print("check failed: " + b)
        return 1 if bad else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
