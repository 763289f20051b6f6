#!/usr/bin/env python3
"""Checks an SD file the engine wrote from MOL2 records whose names are the
SMILES they were made from: RDKit must read every record as that SMILES
(canonical SMILES without explicit hydrogens and without stereo). Prints the differences; exit
code 1 when there are any.

    mol2_rdkit_check.py output.sdf
"""
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')


def main():
    text = open(sys.argv[1]).read()
    bad = 0
    n = 0
    for block in text.split('$$$$\n'):
        if not block.strip():
            continue
        n += 1
        name = block.split('\n', 1)[0]
        want = Chem.MolToSmiles(Chem.MolFromSmiles(name), isomericSmiles=False)
        # Hydrogens go as the record is read: RemoveHs on the record read
        # with them cannot kekulize a ring carbanion or carbocation again.
        m = Chem.MolFromMolBlock(block)
        got = Chem.MolToSmiles(m, isomericSmiles=False) if m is not None else None
        if got != want:
            print('%s: read as %s' % (name, got))
            bad += 1
    print('%d record(s), %d differ' % (n, bad))
    return 1 if bad or n == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
