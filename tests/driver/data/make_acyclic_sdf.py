#!/usr/bin/env python3
"""Builds acyclic.sdf: the one acyclic PubChem record of mols.1000.sdf (CID
6020063, data items cut down to the compound id), then a 2D record drawn by
RDKit for every SMILES of acyclic.smi, with its id as a data item.

    make_acyclic_sdf.py ../shared/bench/mols.1000.sdf.gz acyclic.smi > acyclic.sdf
"""
import gzip
import sys

from rdkit import Chem
from rdkit.Chem import AllChem


def pubchem(path, cid):
    for rec in gzip.open(path, 'rt').read().split('$$$$\n'):
        lines = rec.split('\n')
        if lines[0] == cid:
            end = lines.index('M  END')
            at = lines.index('> <PUBCHEM_COMPOUND_CID>')
            return '\n'.join(lines[:end + 1] + lines[at:at + 3]) + '\n$$$$\n'
    raise SystemExit('no record ' + cid)


def main():
    out = [pubchem(sys.argv[1], '6020063')]
    for line in open(sys.argv[2]):
        smiles, name = line.split()
        mol = Chem.MolFromSmiles(smiles)
        AllChem.Compute2DCoords(mol)
        mol.SetProp('_Name', name)
        out.append(Chem.MolToMolBlock(mol) + '> <ID>\n%s\n\n$$$$\n' % name)
    sys.stdout.write(''.join(out))


main()
