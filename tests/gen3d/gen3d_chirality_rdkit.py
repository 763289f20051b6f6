"""Chirality of built models against their input, re-perceived by RDKit.

For every reference SMILES the script writes many SMILES of the same
molecule that list the atoms, and so the neighbours of every stereo centre,
in other orders; runs them through the halvex binary named on the command
line (SMILES in, SD with hydrogens out); has RDKit assign the stereo of each
written model from its 3D coordinates; and compares the canonical SMILES of
the result with that of the reference. Prints one line per mismatch and a
summary; the exit code is 1 when anything differs.

With --drawings the inputs are 2D drawings instead: RDKit's own molfiles
(Compute2DCoords, WedgeMolBonds) of the molecule in other atom orders, each
also mirrored with its wedges and hashes exchanged, so that the stereo is
in the wedges and in the drawn double bonds alone.
"""
import itertools
import random
import subprocess
import sys

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")

REFERENCES = [
    "F[C@H](Cl)Br",
    "F[C@@H](Cl)Br",
    "N[C@@H](C)C(=O)O",  # L-alanine
    "N[C@H](C)C(=O)O",  # D-alanine
    "C[C@H](O)[C@@H](N)[C@H](F)[C@@H](Cl)CC",  # four stereo centres
    "CCCC[C@H](N)C(=O)O",  # L-norleucine
    "CCCC[C@@H](N)C(=O)O",
    "C/C=C/[C@@H](O)C/C=C\\CC",  # centre between two double bonds
    "OC[C@@H](O)[C@@H](O)[C@H](O)[C@H](O)C=O",  # open-chain glucose
]
SAMPLES = 300  # random atom orders of molecules too large for all of them
DRAWN_ORDERS = 12  # atom orders drawn per reference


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


def mirrored(block):
    """The drawing reflected in its y axis, wedges and hashes exchanged."""
    lines = block.split("\n")
    nat, nbd = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4, 4 + nat):
        x = float(lines[k][0:10])
        lines[k] = "%10.4f" % -x + lines[k][10:]
    swap = {"1": "6", "6": "1"}
    for k in range(4 + nat, 4 + nat + nbd):
        st = lines[k][9:12].strip()
        if st in swap:
            lines[k] = lines[k][:9] + "%3s" % swap[st] + lines[k][12:]
    return "\n".join(lines)


def drawings(smiles):
    mol = Chem.MolFromSmiles(smiles)
    n = mol.GetNumAtoms()
    rng = random.Random(2677)
    out = []
    for k in range(DRAWN_ORDERS):
        order = list(range(n))
        if k:
            rng.shuffle(order)
        renum = Chem.RenumberAtoms(mol, order)
        AllChem.Compute2DCoords(renum)
        Chem.WedgeMolBonds(renum, renum.GetConformer())
        block = Chem.MolToMolBlock(renum)
        out += [block, mirrored(block)]
    return out


def main():
    exe = sys.argv[-1]
    drawn = "--drawings" in sys.argv[1:-1]
    bad = 0
    total = 0
    for ref in REFERENCES:
        want = Chem.MolToSmiles(Chem.MolFromSmiles(ref))
        if drawn:
            smis = drawings(ref)
            text = "".join("w%d%s$$$$\n" % (i, s) for i, s in enumerate(smis))
            fmt = "t=sdf"
        else:
            smis = writings(ref)
            text = "".join("%s w%d\n" % (s, i) for i, s in enumerate(smis))
            fmt = "t=smiles"
        run = subprocess.run([exe, "-i", fmt, "-d", "wh"], input=text, capture_output=True, text=True)
        supplier = Chem.SDMolSupplier()
        supplier.SetData(run.stdout, removeHs=False)
        models = [m for m in supplier]
        if len(models) != len(smis):
            print("%s: %d models for %d inputs" % (ref, len(models), len(smis)))
            bad += 1
            continue
        for k, (smi, model) in enumerate(zip(smis, models)):
            total += 1
            if drawn:
                smi = "drawing w%d (%s)" % (k, "mirrored" if k % 2 else "as RDKit draws it")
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
