#!/usr/bin/env python3
"""Stereo from 2D drawings with wedges against RDKit.

Runs the stereo dump of the geometry set-up (halvex_stereodump, built with
the tests) on 2D SD files and compares, record by record, every stereocentre
and every double bond that RDKit assigns when it reads the drawing (the
molfile parser's AssignChiralTypesFromBondDirs and AssignStereochemistry):
the MDL parity of each centre, and cis or trans of each double bond relative
to the lowest-numbered neighbour at each end. Prints the counts, every
difference, and what is assigned here but not by RDKit, by kind.

    /usr/bin/python3 bench/stereo2d_rdkit.py [--dump build/halvex_stereodump] \
        ../shared/bench/mols.1000.sdf.gz

--quiet prints only the summary line; the exit code is 1 when anything that
RDKit assigns differs here.
"""
import argparse
import collections
import subprocess
import sys

from rdkit import Chem, RDLogger

from rdstereo import rdbonds, rdparities, readtext, records

RDLogger.DisableLog("rdApp.*")


def dumped(text):
    """Per record: atom parities and bond senses the dump printed."""
    recs = []
    for line in text.splitlines():
        w = line.split()
        if w[0] == "RECORD":
            recs.append(({}, {}))
        elif w[0] == "ATOM":
            recs[-1][0][int(w[1])] = int(w[2])
        elif w[0] == "BOND":
            a, b = sorted((int(w[1]), int(w[2])))
            recs[-1][1][(a, b)] = w[3]
    return recs


def atomkind(mol, k):
    a = mol.GetAtomWithIdx(k - 1)
    wedged = any(b.GetBondDir() in (Chem.BondDir.BEGINWEDGE, Chem.BondDir.BEGINDASH) and b.GetBeginAtomIdx() == k - 1
                 for b in a.GetBonds())
    what = "ring" if a.IsInRing() else "chain"
    if not wedged:
        return "%s %s centre without a wedge starting at it" % (a.GetSymbol(), what)
    if not a.HasProp("_ChiralityPossible"):
        return "%s %s, not a stereocentre for RDKit" % (a.GetSymbol(), what)
    return "%s %s" % (a.GetSymbol(), what)


def bondkind(mol, a, b):
    bond = mol.GetBondBetweenAtoms(a - 1, b - 1)
    if bond.GetIsAromatic():
        return "aromatic bond"
    if bond.IsInRing():
        return "ring double bond (ring of %d)" % min(
            len(r) for r in mol.GetRingInfo().BondRings() if bond.GetIdx() in r)
    if bond.GetStereo() == Chem.BondStereo.STEREOANY or bond.GetBondDir() == Chem.BondDir.EITHERDOUBLE:
        return "double bond drawn as either (crossed)"
    return "chain double bond RDKit leaves unassigned"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dump", default="build/halvex_stereodump")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    bad = 0
    for path in args.files:
        recs = records(readtext(path))
        run = subprocess.run([args.dump], input="".join(recs), capture_output=True, text=True)
        here = dumped(run.stdout)
        if len(here) != len(recs):
            print("%s: %d records dumped for %d" % (path, len(here), len(recs)))
            bad += 1
            continue
        centres = bonds = samec = sameb = unread = 0
        diffs = []
        extra = collections.Counter()
        for i, (rec, (hatoms, hbonds)) in enumerate(zip(recs, here)):
            mol = Chem.MolFromMolBlock(rec, removeHs=False)
            if mol is None:
                unread += 1
                continue
            name = rec.split("\n", 1)[0].strip()
            ratoms, rbonds = rdparities(mol), rdbonds(mol)
            for k, p in ratoms.items():
                centres += 1
                if hatoms.get(k) == p:
                    samec += 1
                else:
                    diffs.append("%s (record %d): atom %d %s parity RDKit %d here %s" %
                                 (name, i + 1, k, mol.GetAtomWithIdx(k - 1).GetSymbol(), p, hatoms.get(k, 0)))
            for k, s in rbonds.items():
                bonds += 1
                if hbonds.get(k) == s:
                    sameb += 1
                else:
                    diffs.append("%s (record %d): bond %d-%d RDKit %s here %s" %
                                 (name, i + 1, k[0], k[1], s, hbonds.get(k, "-")))
            for k in hatoms:
                if k not in ratoms:
                    extra["centre: " + atomkind(mol, k)] += 1
            for k in hbonds:
                if k not in rbonds:
                    extra["bond: " + bondkind(mol, *k)] += 1
        print("%s: %d records (%d RDKit cannot read); RDKit assigns %d centres (%d the same here) and %d double "
              "bonds (%d the same here); %d differences" %
              (path, len(recs), unread, centres, samec, bonds, sameb, len(diffs)))
        if not args.quiet:
            for d in diffs:
                print("   differs: " + d)
            for k, c in extra.most_common():
                print("   only here: %5d  %s" % (c, k))
        bad += len(diffs)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
