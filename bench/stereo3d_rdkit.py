#!/usr/bin/env python3
"""Atom parities from 3D coordinates against RDKit (a measurement, not a test).

Runs "halvex -d no3d,3dst -o mdl3dparity" on 3D SD files and compares the
parity it writes for every atom with the MDL parity of the chiral tag that
RDKit's AssignStereochemistryFrom3D gives it on the same record. Prints, per file, the
centres RDKit marks, how many of them halvex gives the same parity, every
difference, and the centres only halvex marks, counted by kind.

    /usr/bin/python3 bench/stereo3d_rdkit.py [--halvex build/halvex] \
        ../shared/bench/MMFF94_dative.sdf.gz ../shared/bench/platinum.1000.sdf.gz

With --quiet only the summary lines are printed; the exit code is 1 when a
centre RDKit marks has another parity here, except for the kinds of centre
that are none here for a known reason (listed apart).
"""
import argparse
import collections
import subprocess
import sys

from rdkit import Chem, RDLogger

from rdstereo import explained, rdparities, readtext, records

RDLogger.DisableLog("rdApp.*")


def parities(block):
    """Element and parity column of every atom line of a molfile text."""
    lines = block.splitlines()
    n = int(lines[3][0:3])
    res = []
    for line in lines[4:4 + n]:
        res.append((line[31:34].strip(), int(line[39:42] or 0)))
    return res


def kind(atom):
    """What a centre is, for the list of centres only halvex marks."""
    sym = atom.GetSymbol()
    where = "ring" if atom.IsInRing() else "chain"
    heavy = sum(1 for n in atom.GetNeighbors() if n.GetAtomicNum() > 1)
    hs = atom.GetTotalNumHs(includeNeighbors=True)
    if sym == "N" and heavy + hs == 3:
        return "N %s, three ligands (invertible amine)" % where
    if sym == "N" and atom.GetFormalCharge() == 1:
        return "N+ %s (ammonium)" % where
    return "%s %s, %d heavy ligands, %d H" % (sym, where, heavy, hs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--halvex", default="build/halvex")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    bad = 0
    for path in args.files:
        recs = records(readtext(path))
        run = subprocess.run([args.halvex, "-t", "n", "-d", "no3d,3dst", "-o", "mdl3dparity"],
                             input="".join(recs), capture_output=True, text=True)
        outs = records(run.stdout)
        if len(outs) != len(recs):
            print("%s: %d records written for %d" % (path, len(outs), len(recs)))
            bad += 1
            continue
        marked = same = unread = 0
        diffs = []
        known = collections.Counter()
        extra = collections.Counter()
        for i, (rec, out) in enumerate(zip(recs, outs)):
            mol = Chem.MolFromMolBlock(rec, removeHs=False)
            if mol is None:
                unread += 1
                continue
            Chem.AssignStereochemistryFrom3D(mol)
            ref = rdparities(mol)
            got = parities(out)
            name = rec.split("\n", 1)[0].strip()
            if [a.GetSymbol() for a in mol.GetAtoms()] != [e for e, _ in got]:
                diffs.append("%s (record %d): atoms differ" % (name, i + 1))
                continue
            for k, (_, ph) in enumerate(got, 1):
                if k in ref:
                    marked += 1
                    why = explained(mol.GetAtomWithIdx(k - 1)) if ph == 0 else None
                    if ph == ref[k]:
                        same += 1
                    elif why:
                        known[why] += 1
                    else:
                        diffs.append("%s (record %d): atom %d %s RDKit %d here %d" %
                                     (name, i + 1, k, mol.GetAtomWithIdx(k - 1).GetSymbol(), ref[k], ph))
                elif ph in (1, 2):
                    extra[kind(mol.GetAtomWithIdx(k - 1))] += 1
        print("%s: %d records (%d RDKit cannot read), %d centres RDKit marks, %d with the same parity, "
              "%d none here for a known reason, %d other differences, %d centres marked only here" %
              (path, len(recs), unread, marked, same, sum(known.values()), len(diffs), sum(extra.values())))
        if not args.quiet:
            for k, c in known.most_common():
                print("   none here: %5d  %s" % (c, k))
            for d in diffs:
                print("   differs: " + d)
            for k, c in extra.most_common():
                print("   only here: %5d  %s" % (c, k))
        bad += len(diffs)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
