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


def main(smipath, sdpath):
    written = {}
    for m in Chem.SDMolSupplier(sdpath, sanitize=False, removeHs=False):
        if m is None:
            continue
        name = m.GetProp("_Name") if m.HasProp("_Name") else ""
        written[name] = m
    problems = 0
    checked = 0
    for line in open(smipath):
        words = line.split(None, 1)
        if not words:
            continue
        smiles = words[0]
        name = words[1].rstrip("\r\n") if len(words) > 1 else ""
        ref = Chem.MolFromSmiles(smiles)
        if ref is None:
            continue
        checked += 1
        got = written.get(name)
        if got is None:
            print("NOT CONVERTED %s %s" % (name, smiles))
            problems += 1
            continue
        try:
            got = Chem.Mol(got)
            Chem.SanitizeMol(got)
            got = Chem.RemoveHs(got)
            same = key(ref) == key(got)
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
