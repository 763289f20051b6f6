#!/usr/bin/python3
"""MOL2 and MOL round trip through halvex's own writers and readers (not a
test): every record of an SD file is made a 3D model with hydrogens (a 2D
file is built with "-d wh", a 3D one taken as it is with "-d no3d,wh"),
written with "-o t=mol2" and "-o t=mol", and read back with
"-i t=FMT -d no3d,wh". A record read back counts as the same when it has
the same heavy atoms, the same bonds between them, the
same number of hydrogens on each heavy atom and the same total charge;
bond orders and the atoms that carry the charges of a group may differ (the
SYBYL types cannot say which of equivalent atoms carries a charge).

    bench/sybroundtrip.py [-v] [halvex binary (default build/halvex)] [SD files...]

Without SD files mols.1000.sdf.gz and MMFF94_dative.sdf.gz of ../shared/bench
are used. Prints per file and format the records, how many came back, and
how many were lost or changed; with -v the records lost or changed.
"""
import os
import subprocess
import tempfile

import sdsets
from sdsets import sdrecords, sdtext

SETS = ["mols.1000.sdf.gz", "MMFF94_dative.sdf.gz"]


def renamed(recs):
    """The records, each named by its number."""
    out = []
    for k, r in enumerate(recs, 1):
        out.append("rec%d\n" % k + r.split("\n", 1)[1])
    return out


def is3d(recs):
    for r in recs:
        lines = r.split("\n")
        if len(lines) < 4:
            continue
        na = int(lines[3][0:3] or 0)
        for a in lines[4:4 + na]:
            if len(a) > 30 and abs(float(a[20:30])) > 1e-4:
                return True
    return False


def structure(rec):
    """The heavy atoms of an SD record the engine wrote, each keyed by its
    place (the readers may put the atoms of each fragment together) with its
    element and number of hydrogens; the bonds between them; the total
    charge."""
    lines = rec.split("\n")
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    place = [lines[4 + i][0:30].split() for i in range(na)]
    sym = [lines[4 + i][31:34].strip() for i in range(na)]
    chg = [0] * na
    for i in range(na):
        c = int(lines[4 + i][36:39] or 0)
        chg[i] = 0 if c == 0 else 4 - c
    key = [tuple(round(float(v) * 1000) for v in p) for p in place]
    heavy = {key[i]: [sym[i], 0] for i in range(na) if sym[i] != "H"}
    pairs = set()
    for j in range(nb):
        x = lines[4 + na + j]
        a, b = int(x[0:3]) - 1, int(x[3:6]) - 1
        if sym[a] != "H" and sym[b] != "H":
            pairs.add(tuple(sorted((key[a], key[b]))))
        elif sym[a] != "H":
            heavy[key[a]][1] += 1
        elif sym[b] != "H":
            heavy[key[b]][1] += 1
    charged = False
    for x in lines[4 + na + nb:]:
        if x.startswith("M  CHG"):
            if not charged:
                chg = [0] * na
            charged = True
            n = int(x[6:9])
            for t in range(n):
                a, c = int(x[9 + 8 * t:13 + 8 * t]), int(x[13 + 8 * t:17 + 8 * t])
                chg[a - 1] = c
    atoms = {k: v[0] for k, v in heavy.items()}
    hydrogens = {k: v[1] for k, v in heavy.items()}
    return (atoms, pairs, hydrogens, sum(chg))


def byname(text):
    out = {}
    for r in sdrecords(text):
        name = r.split("\n", 1)[0].strip()
        if name.startswith("rec"):
            out[name] = r
    return out


def run(hx, args, work):
    subprocess.run([hx] + args, capture_output=True, cwd=work)


def compare(hx, sdpath, verbose):
    recs = renamed(sdrecords(sdtext(sdpath)))
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "in.sdf")
        with open(src, "w") as f:
            f.write("".join(recs))
        ref = os.path.join(work, "ref.sdf")
        run(hx, ["-d", "no3d,wh" if is3d(recs) else "wh", src, ref], work)
        with open(ref) as f:
            refs = byname(f.read())
        for fmt in ("mol2", "mol"):
            written = os.path.join(work, "w." + fmt)
            back = os.path.join(work, "back.sdf")
            run(hx, ["-d", "no3d", "-o", "t=" + fmt, ref, written], work)
            run(hx, ["-d", "no3d,wh", "-i", "t=" + fmt, written, back], work)
            with open(back) as f:
                got = byname(f.read())
            lost = changed = 0
            for name, r in refs.items():
                if name not in got:
                    lost += 1
                    if verbose:
                        print("  %s lost: %s" % (fmt, name))
                    continue
                want, have = structure(r), structure(got[name])
                if want != have:
                    changed += 1
                    if verbose:
                        what = [w for w, a, b in zip(("atoms", "bonds", "hydrogens", "charge"), want, have) if a != b]
                        print("  %s changed: %s (%s)" % (fmt, name, ", ".join(what)))
            print("%-24s %-4s records %4d  models %4d  read back %4d  lost %3d  changed %3d" %
                  (os.path.basename(sdpath), fmt, len(recs), len(refs), len(refs) - lost, lost, changed))


if __name__ == "__main__":
    sdsets.main(compare, SETS)
