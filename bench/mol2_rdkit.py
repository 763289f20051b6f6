#!/usr/bin/python3
"""MOL2 input against RDKit (not a test): each SD file is written as MOL2 by
Open Babel, read here with "halvex -i t=mol2 -d no3d" to SD, and every record
compared with RDKit's reading of the original SD record: the same heavy
atoms, bonds, hydrogen counts and formal charges (canonical SMILES without
stereo: the constitution), or else
one of RDKit's resonance structures of the original (the same structure with
its charges and double bonds drawn on other atoms of a delocalised group).

    bench/mol2_rdkit.py [halvex binary (default build/halvex)] [SD files...]

Without SD files the 3D sets of ../shared/bench are used. Prints per file the
records, how many halvex read and wrote, and the counts of agreement; with
-v the records that differ.
"""
import os
import subprocess
import tempfile

from rdkit import Chem, RDLogger

import sdsets
from sdsets import sdrecords, sdtext

RDLogger.DisableLog("rdApp.*")

SETS = ["MMFF94_dative.sdf.gz", "platinum.1000.sdf.gz", "mols.1000.sdf.gz"]


def key(mol):
    """Canonical SMILES without stereo and without explicit hydrogens (read
    back from SMILES, so that query hydrogens of the SD file go too)."""
    if mol is None:
        return None
    try:
        m = Chem.MolFromSmiles(Chem.MolToSmiles(mol, isomericSmiles=False))
        return Chem.MolToSmiles(m) if m is not None else None
    except Exception:  # noqa: BLE001 - RDKit raises several kinds
        return None


def resonance(mol):
    """Canonical SMILES of the resonance structures of a molecule."""
    out = set()
    try:
        flags = Chem.ALLOW_INCOMPLETE_OCTETS | Chem.ALLOW_CHARGE_SEPARATION | Chem.UNCONSTRAINED_CATIONS | \
            Chem.UNCONSTRAINED_ANIONS
        for r in Chem.ResonanceMolSupplier(Chem.RemoveHs(mol), flags, 64):
            if r is not None:
                Chem.SanitizeMol(r)
                out.add(key(r))
    except Exception:  # noqa: BLE001
        pass
    return out


def renamed(mol2):
    """The MOL2 text with every record's name replaced by its number."""
    out = []
    lines = mol2.splitlines(keepends=True)
    n = 0
    i = 0
    while i < len(lines):
        out.append(lines[i])
        if lines[i].strip().upper() == "@<TRIPOS>MOLECULE" and i + 1 < len(lines):
            n += 1
            out.append("rec%d\n" % n)
            i += 1
        i += 1
    return "".join(out)


def compare(hx, sdpath, verbose):
    recs = sdrecords(sdtext(sdpath))
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "in.sdf")
        with open(src, "w") as f:
            f.write("".join(recs))
        m2 = os.path.join(work, "ob.mol2")
        subprocess.run(["obabel", src, "-omol2", "-O", m2], capture_output=True, check=True)
        with open(m2) as f:
            text = renamed(f.read())
        with open(m2, "w") as f:
            f.write(text)
        out = os.path.join(work, "hx.sdf")
        subprocess.run([hx, "-i", "t=mol2", "-d", "no3d", m2, out], capture_output=True, cwd=work)
        with open(out) as f:
            hxrecs = sdrecords(f.read())
    got = {}
    for r in hxrecs:
        name = r.split("\n", 1)[0]
        if name.startswith("rec"):
            got[int(name[3:])] = r
    same = reson = differ = missing = rdbad = 0
    for k, r in enumerate(recs, 1):
        ref = Chem.MolFromMolBlock(r, removeHs=False)
        rs = key(ref)
        if rs is None:
            rdbad += 1
            continue
        if k not in got:
            missing += 1
            if verbose:
                print("  not written: rec%d %s" % (k, rs))
            continue
        mine = Chem.MolFromMolBlock(got[k], removeHs=False)
        hs = key(mine)
        if hs == rs:
            same += 1
        elif hs is not None and (hs in resonance(ref) or rs in resonance(mine)):
            reson += 1
            if verbose:
                print("  resonance: rec%d %s | %s" % (k, rs, hs))
        else:
            differ += 1
            if verbose:
                print("  differs: rec%d %s | %s" % (k, rs, hs))
    name = os.path.basename(sdpath)
    print("%-24s records %4d  RDKit-readable %4d  written %4d  same SMILES %4d  resonance form %3d  differ %3d  "
          "not written %3d" % (name, len(recs), len(recs) - rdbad, len(got), same, reson, differ, missing))
    return differ


if __name__ == "__main__":
    sdsets.main(compare, SETS)
