"""Stereo of built ring systems against their input, re-perceived by RDKit.

Runs every reference SMILES through the halvex binary named on the command
line (SMILES in, SD with hydrogens out), has RDKit assign the stereo of each
written model from its 3D coordinates and compares the canonical SMILES of
the result with that of the reference. Prints one line per mismatch and a
summary; the exit code is 1 when anything differs.
"""
import subprocess
import sys

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")

REFERENCES = [
    "[C@@H]12CCCC[C@@H]1CCCC2",  # cis-decalin
    "[C@@H]12CCCC[C@H]1CCCC2",  # trans-decalin
    "[C@@H]12CCC[C@@H]1CCCC2",  # cis-hydrindane
    "[C@@H]12CCC[C@H]1CCCC2",  # trans-hydrindane
    "C[C@H]1CC[C@@H](C)CC1",  # cis-1,4-dimethylcyclohexane
    "C[C@H]1CC[C@H](C)CC1",  # trans
    "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O",  # menthol
    "CC1(C)[C@@H]2CC[C@@]1(C)C(=O)C2",  # camphor
    "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",  # glucopyranose
    "CC(C)CCC[C@@H](C)[C@H]1CC[C@H]2[C@@H]3CC=C4C[C@@H](O)CC[C@]4(C)[C@H]3CC[C@]12C",  # cholesterol
    "C[C@]12CC[C@H]3[C@@H](CCc4cc(O)ccc43)[C@@H]1CC[C@@H]2O",  # estradiol
    "C/C=C\\[C@H]1CC[C@@H](C)O1",
    # symmetric ring systems whose centres a mapping of the ring onto itself
    # exchanges: trans across a cyclohexane, a tropane, an adamantane and a
    # bicyclo[3.3.0]octane with a plane of symmetry
    "CNC[C@@H]1CC[C@H](CC1)Nc2nc(Nc3ccc(Cl)cc3)c4ccccc4n2",
    "CCCN1[C@@H]2CC[C@H]1C[C@@H](C2)N(c3ccccc3)c4ccc(cc4)C(=O)N(CC)CC",
    "CC1(C)N=C(N)N=C(N)N1c2cccc(OC[C@@]34C[C@@H]5C[C@@H](C[C@@H](C5)C3)C4)c2",
    "COc1ccc(cc1OC)[C@@]2(C[C@H]3C[C@H](C[C@H]3C2)C(=O)O)C#N",
    # bicyclo[3.3.1] cages with a nitrogen in or beside a bridge: pentazocine,
    # its enantiomer and 11-epimer, two 3-substituted benzomorphans, 2-, 3-
    # and 9-aza cages; and morphine with its enantiomer
    "C[C@H]1[C@H]2Cc3ccc(O)cc3[C@]1(C)CCN2CC=C(C)C",
    "C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@@]1(C)CCN2CC=C(C)C",
    "C[C@@H]1[C@H]2Cc3ccc(O)cc3[C@]1(C)CCN2CC=C(C)C",
    "C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@@]1(C)CCN2CCNCc4ccccc4",
    "C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@@]1(C)CCN2CCN4CCCCCC4",
    "C[C@]12NCC[C@@H](C2)CCC1",
    "C[C@@]12CNC[C@H](C2)CCC1",
    "CN1C[C@@H]2CCC[C@](C)(C1)C2",
    "C[C@H]1C[C@H]2CCC[C@@H]1N2C",
    "CN1CC[C@]23c4c5ccc(O)c4O[C@H]2[C@@H](O)C=C[C@H]3[C@H]1C5",
    "CN1CC[C@@]23c4c5ccc(O)c4O[C@@H]2[C@H](O)C=C[C@@H]3[C@@H]1C5",
    # big rings
    "CC[C@@H]1[C@@]([C@@H]([C@H](C(=O)[C@@H](C[C@@]([C@@H]([C@H]([C@@H]([C@H](C(=O)O1)C)O[C@H]2C[C@@]([C@H]([C@@H](O2)C)O)(C)OC)C)O[C@H]3[C@@H]([C@H](C[C@H](O3)C)N(C)C)O)(C)O)C)C)O)(C)O",
    "CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C",
    "CC[C@H](C)[C@@H]1NC(=O)[C@H](Cc2ccccc2)NC(=O)[C@@H](CC(C)C)NC(=O)[C@H](C)NC(=O)[C@H](CO)NC1=O",
    "C[C@@H]1NC(=O)[C@H]2CCCN2C(=O)[C@H](CCCCCC(=O)[C@@H]3CO3)NC(=O)[C@@H](C)NC1=O",
    "CC1(C)CCNC(=O)[C@H](CSSC[C@H](NC1=O)C(=O)O)NC(=O)[C@@H](N)Cc2ccc(O)cc2",
    "O[C@@]12CCCCCC[C@H]3CCN4CCC[C@H](CCCCCC[C@H]5CCN(CCC1)[C@@H]2O5)[C@H]4O3",
    "C[C@H]1CCC\\C=C/[C@@H]2CC(=O)C[C@H]2[C@H](O)\\C=C\\C(=O)O1",
    "O=C1CCCCCCC/C=C/CCCCCO1",
    "O=C1CCCCCCC/C=C\\CCCCCO1",
    "C[C@@H]1CCCCCCCCCCC[C@H](C)O1",
]


def canon(mol):
    return Chem.MolToSmiles(Chem.RemoveHs(mol))


def main():
    binary = sys.argv[1]
    text = "".join(f"{s} ref{i}\n" for i, s in enumerate(REFERENCES))
    out = subprocess.run([binary, "-i", "t=smiles", "-d", "wh", "-t", "n"], input=text, capture_output=True,
                         text=True).stdout
    models = {}
    for block in out.split("$$$$\n"):
        if not block.strip():
            continue
        mol = Chem.MolFromMolBlock(block, removeHs=False)
        if mol is None:
            continue
        Chem.AssignStereochemistryFrom3D(mol)
        models[block.split("\n", 1)[0].strip()] = canon(mol)
    bad = 0
    for i, s in enumerate(REFERENCES):
        want = canon(Chem.MolFromSmiles(s))
        got = models.get(f"ref{i}")
        if got != want:
            bad += 1
            print(f"{s}: built {got}, wanted {want}")
    print(f"{bad} of {len(REFERENCES)} ring systems differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
