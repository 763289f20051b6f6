"""Checks SD records converted from SMILES against RDKit's reading of the
same SMILES: every SMILES that RDKit parses must have an SD record of the same
name whose constitution, charges and isotopes RDKit reads back unchanged.

usage: smiles_rdkit_check.py input.smi output.sdf
Prints one line per problem and a summary; exit code 1 when any was found.
"""
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def key(m):
    """Canonical SMILES without stereo marks, with charges and isotopes."""
    m = Chem.Mol(m)
    Chem.RemoveStereochemistry(m)
    return Chem.MolToSmiles(Chem.MolFromSmiles(Chem.MolToSmiles(m)))


def skeleton(m):
    """Canonical SMILES of the bare graph: elements, charges, isotopes and
    hydrogen counts per heavy atom (hydrogen atoms bonded to it counted),
    every bond single. Equal for two Kekule forms of one constitution."""
    m = Chem.RWMol(m)
    Chem.RemoveStereochemistry(m)
    m.UpdatePropertyCache(strict=False)
    plain = [a.GetIdx() for a in m.GetAtoms()
             if a.GetAtomicNum() == 1 and a.GetIsotope() == 0 and a.GetDegree() == 1
             and a.GetNeighbors()[0].GetAtomicNum() != 1]
    for a in m.GetAtoms():
        h = a.GetTotalNumHs(includeNeighbors=True)
        a.SetNoImplicit(True)
        a.SetNumExplicitHs(h)
        a.SetIsAromatic(False)
    for b in m.GetBonds():
        b.SetBondType(Chem.BondType.SINGLE)
        b.SetIsAromatic(False)
    for i in sorted(plain, reverse=True):
        m.RemoveAtom(i)
    m.UpdatePropertyCache(strict=False)
    return Chem.MolToSmiles(m)


def main(smipath, sdpath):
    # Records are written in input order and a failed one is left out, so
    # the next written record belongs to the next input line of its name
    # (names may repeat, as for charged forms of one compound).
    written = list(Chem.SDMolSupplier(sdpath, sanitize=False, removeHs=False))
    nextrec = 0
    problems = 0
    checked = 0
    for line in open(smipath):
        words = line.split(None, 1)
        if not words:
            continue
        smiles = words[0]
        name = words[1].rstrip("\r\n") if len(words) > 1 else ""
        got = None
        if nextrec < len(written) and written[nextrec] is not None and written[nextrec].GetProp("_Name") == name:
            got = written[nextrec]
            nextrec += 1
        ref = Chem.MolFromSmiles(smiles)
        if ref is None:
            continue
        checked += 1
        if got is None:
            print("NOT CONVERTED %s %s" % (name, smiles))
            problems += 1
            continue
        try:
            got = Chem.Mol(got)
            Chem.SanitizeMol(got, Chem.SanitizeFlags.SANITIZE_ALL ^ Chem.SanitizeFlags.SANITIZE_PROPERTIES)
            # Another Kekule form of the same constitution that RDKit
            # aromatises differently counts as the same.
            same = key(ref) == key(Chem.RemoveHs(got)) or skeleton(ref) == skeleton(got)
        except Exception as e:  # RDKit refuses what was written
            print("UNREADABLE %s %s: %s" % (name, smiles, e))
            problems += 1
            continue
        if not same:
            print("DIFFERENT %s %s: %s against %s" % (name, smiles, key(got), key(ref)))
            problems += 1
    print("%d checked, %d problems" % (checked, problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
