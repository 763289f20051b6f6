#!/usr/bin/env python3
"""Stereo of 3D SD records built anew ("halvex -d wh") against their input.

RDKit perceives the stereo of every input record and of the model halvex
builds from it (AssignStereochemistryFrom3D on both) and compares, atom by
atom, the MDL parity of every centre and the cis/trans sense of every double
bond RDKit assigns in the input. Records that are not built (rings cannot
be built yet) are counted apart, and so are the centres RDKit marks that
are no stereo centres here for a known reason (they are built either way).
Prints one summary line per file and every other difference; the exit code
is 1 when a built model lost or changed anything else.

    /usr/bin/python3 bench/rebuild3d_rdkit.py [--halvex build/halvex] \
        ../shared/bench/MMFF94_dative.sdf.gz ../shared/bench/platinum.1000.sdf.gz
"""
import argparse
import collections
import subprocess
import sys

from rdkit import Chem, RDLogger

from rdstereo import explained, rdbonds, rdparities, readtext, records

RDLogger.DisableLog("rdApp.*")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--halvex", default="build/halvex")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    bad = 0
    for path in args.files:
        recs = records(readtext(path))
        run = subprocess.run([args.halvex, "-t", "n", "-d", "wh"], input="".join(recs), capture_output=True,
                             text=True)
        outs = records(run.stdout)
        if len(outs) != len(recs):
            print("%s: %d records written for %d" % (path, len(outs), len(recs)))
            bad += 1
            continue
        built = centres = ezs = 0
        diffs = []
        known = collections.Counter()
        for i, (rec, out) in enumerate(zip(recs, outs)):
            if out == rec:  # not built: the input record is written in its place
                continue
            ref = Chem.MolFromMolBlock(rec, removeHs=False)
            mod = Chem.MolFromMolBlock(out, removeHs=False)
            if ref is None or mod is None:
                continue
            built += 1
            name = rec.split("\n", 1)[0].strip()
            n = ref.GetNumAtoms()
            if [a.GetAtomicNum() for a in mod.GetAtoms()][:n] != [a.GetAtomicNum() for a in ref.GetAtoms()]:
                diffs.append("%s (record %d): atoms renumbered" % (name, i + 1))
                continue
            Chem.AssignStereochemistryFrom3D(ref)
            Chem.AssignStereochemistryFrom3D(mod)
            want, got = rdparities(ref), rdparities(mod)
            centres += len(want)
            for k, p in want.items():
                why = explained(ref.GetAtomWithIdx(k - 1))
                if got.get(k) != p and why:
                    known[why] += 1
                elif got.get(k) != p:
                    diffs.append("%s (record %d): atom %d parity %d, built %s" % (name, i + 1, k, p, got.get(k, 0)))
            wb, gb = rdbonds(ref), rdbonds(mod)
            ezs += len(wb)
            for k, s in wb.items():
                if gb.get(k) != s:
                    diffs.append("%s (record %d): bond %d-%d %s, built %s" % (name, i + 1, k[0], k[1], s,
                                                                             gb.get(k, "-")))
        print("%s: %d records, %d built; %d stereocentres and %d double bonds with a configuration in them; "
              "%d differences, %d more at centres that are none here for a known reason" %
              (path, len(recs), built, centres, ezs, len(diffs), sum(known.values())))
        for k, c in known.most_common():
            print("   none here: %5d  %s" % (c, k))
        for d in diffs:
            print("   " + d)
        bad += len(diffs)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
