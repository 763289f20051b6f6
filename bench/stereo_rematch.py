#!/usr/bin/python3
"""Stereo of a judged run counted again (not a test).

The side-by-side judge pairs a model with its input by the first
substructure match without chirality. For a molecule whose constitution has
a symmetry that its stereo does not share (meso-like pairs of centres,
symmetric ring systems with one marked side), that match can map the input
onto the model turned round, and the centres then look inverted although the
model is the input's stereoisomer. This counts the same centres and E/Z
bonds over the match that respects chirality first (the plain one when there
is none). The reference is what the tools were given: the SMILES, or for an
SD set the 2D drawing (whose double bonds can differ from the experimental
structure the judge compares with, where the drawing could not show them).

    bench/stereo_rematch.py KEEPDIR [tool ...]

KEEPDIR is the judge's --keep folder (in.smi or in.sdf, out-TOOL.sdf);
the tools default to those with an output there.
"""
import glob
import os
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")

TET = (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW)


def inputs(d):
    smi = os.path.join(d, "in.smi")
    if os.path.exists(smi):
        with open(smi) as f:
            for line in f:
                p = line.split()
                if p:
                    yield (p[1] if len(p) > 1 else ""), p[0]
        return
    for m in Chem.SDMolSupplier(os.path.join(d, "in.sdf")):
        if m is not None:
            yield m.GetProp("_Name"), Chem.MolToSmiles(m)


def parity(a, b):
    b = list(b)
    p = 1
    for i in range(len(a)):
        j = b.index(a[i])
        if j != i:
            b[i], b[j] = b[j], b[i]
            p = -p
    return p


def sense(m, idx, order):
    a = m.GetAtomWithIdx(idx)
    if a.GetChiralTag() not in TET:
        return 0
    own = [n.GetIdx() for n in a.GetNeighbors()]
    if sorted(own) != sorted(order):
        return 0
    return (1 if a.GetChiralTag() == Chem.ChiralType.CHI_TETRAHEDRAL_CW else -1) * parity(own, order)


def counts(ref, mm, match):
    tot = kept = 0
    for a in ref.GetAtoms():
        if a.GetChiralTag() not in TET:
            continue
        tot += 1
        order = [n.GetIdx() for n in a.GetNeighbors()]
        want = sense(ref, a.GetIdx(), order)
        kept += want != 0 and want == sense(mm, match[a.GetIdx()], [match[i] for i in order])
    for b in ref.GetBonds():
        want = b.GetStereo()
        if want not in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            continue
        tot += 1
        ob = mm.GetBondBetweenAtoms(match[b.GetBeginAtomIdx()], match[b.GetEndAtomIdx()])
        kept += ob is not None and ob.GetStereo() == want
    return tot, kept


def main():
    d = sys.argv[1]
    tools = sys.argv[2:] or [os.path.basename(p)[4:-4] for p in sorted(glob.glob(os.path.join(d, "out-*.sdf")))]
    recs = list(inputs(d))
    for tool in tools:
        outs = {}
        for m in Chem.SDMolSupplier(os.path.join(d, f"out-{tool}.sdf"), removeHs=False, sanitize=False):
            if m is None or not m.GetNumConformers():
                continue
            try:
                Chem.SanitizeMol(m)
            except Exception:
                continue
            outs.setdefault(m.GetProp("_Name"), m)
        tot = plain = chiral = nrec = 0
        lost = []
        for name, smi in recs:
            m = outs.get(name)
            ref = Chem.MolFromSmiles(smi)
            if m is None or ref is None:
                continue
            Chem.AssignStereochemistryFrom3D(m)
            mm = Chem.RemoveAllHs(m)
            Chem.AssignStereochemistry(mm, cleanIt=True, force=True)
            Chem.AssignStereochemistry(ref, cleanIt=True, force=True)
            first = mm.GetSubstructMatch(ref, useChirality=False)
            if not first:
                continue
            nrec += 1
            t, k1 = counts(ref, mm, first)
            best = mm.GetSubstructMatch(ref, useChirality=True) or first
            _, k2 = counts(ref, mm, best)
            tot += t
            plain += k1
            chiral += k2
            if k2 < t:
                lost.append(name)
        print(f"{tool}: {nrec} records, stereo kept {plain}/{tot} (first match), {chiral}/{tot} "
              "(chirality-respecting match)"
              + (f"; short: {' '.join(lost[:20])}" if lost else ""))


if __name__ == "__main__":
    main()
