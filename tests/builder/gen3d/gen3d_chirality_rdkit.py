"""Chirality of built models against their input, re-perceived by RDKit.

For every reference SMILES the script writes many SMILES of the same
molecule that list the atoms, and so the neighbours of every stereo centre,
in other orders; runs them through the halvex binary named on the command
line (SMILES in, SD with hydrogens out); has RDKit assign the stereo of each
written model from its 3D coordinates; and compares the canonical SMILES of
the result with that of the reference. Prints one line per mismatch and a
summary; the exit code is 1 when anything differs.
"""
import itertools
import random
import subprocess
import sys

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")

REFERENCES = [
    "F[C@H](Cl)Br",
    "F[C@@H](Cl)Br",
    "N[C@@H](C)C(=O)O",  # L-alanine
    "N[C@H](C)C(=O)O",  # D-alanine
    "C[C@H](O)[C@@H](N)[C@H](F)[C@@H](Cl)CC",  # four stereo centres
]
SAMPLES = 300  # random atom orders of molecules too large for all of them


def writings(smiles):
    mol = Chem.MolFromSmiles(smiles)
    n = mol.GetNumAtoms()
    if n <= 7:
        orders = list(itertools.permutations(range(n)))
    else:
        rng = random.Random(2677)
        orders = []
        for _ in range(SAMPLES):
            order = list(range(n))
            rng.shuffle(order)
            orders.append(order)
    out = set()
    for order in orders:
        renum = Chem.RenumberAtoms(mol, list(order))
        for root in range(n):
            out.add(Chem.MolToSmiles(renum, canonical=False, rootedAtAtom=root))
    # The hydrogens as atoms of their own, in other places again.
    withh = Chem.AddHs(mol)
    for root in range(withh.GetNumAtoms()):
        out.add(Chem.MolToSmiles(withh, canonical=False, rootedAtAtom=root, allHsExplicit=True))
    return sorted(out)


def main():
    exe = sys.argv[1]
    bad = 0
    total = 0
    for ref in REFERENCES:
        want = Chem.MolToSmiles(Chem.MolFromSmiles(ref))
        smis = writings(ref)
        text = "".join("%s w%d\n" % (s, i) for i, s in enumerate(smis))
        run = subprocess.run([exe, "-i", "t=smiles", "-d", "wh"], input=text, capture_output=True, text=True)
        supplier = Chem.SDMolSupplier()
        supplier.SetData(run.stdout, removeHs=False)
        models = [m for m in supplier]
        if len(models) != len(smis):
            print("%s: %d models for %d inputs" % (ref, len(models), len(smis)))
            bad += 1
            continue
        for smi, model in zip(smis, models):
            total += 1
            if model is None:
                print("%s: no model for %s" % (ref, smi))
                bad += 1
                continue
            Chem.AssignStereochemistryFrom3D(model)
            got = Chem.MolToSmiles(Chem.RemoveHs(model))
            if got != want:
                print("%s: %s built as %s" % (ref, smi, got))
                bad += 1
    print("%d of %d models differ from their input" % (bad, total))
    return 1 if bad or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
