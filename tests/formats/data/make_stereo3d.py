#!/usr/bin/env python3
"""Builds stereo3d.sdf: twelve single-fragment 3D records of the MMFF94
validation file MMFF94_dative.sdf with stereo centres, each twice: with its
explicit hydrogens, the atoms shuffled (fixed seed) so that hydrogens stand
between the heavy atoms, and without hydrogens. RDKit writes the atom
parities from the coordinates.

    /usr/bin/python3 tests/formats/data/make_stereo3d.py [../shared/bench/MMFF94_dative.sdf.gz] > tests/formats/data/stereo3d.sdf

Run from the top of the repository; the file in brackets is the default.
"""
import gzip
import os
import random
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')


# The input: the first argument, else the shared file beside the repository.
def source():
    here = os.path.dirname(os.path.abspath(__file__))
    return sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../../../shared/bench/MMFF94_dative.sdf.gz')


def main():
    random.seed(2677)
    sup = Chem.ForwardSDMolSupplier(gzip.open(source()), removeHs=False)
    withh, without = [], []
    for m in sup:
        if m is None or len(Chem.GetMolFrags(m)) != 1:
            continue
        Chem.AssignStereochemistryFrom3D(m)
        if not any(a.HasProp('_CIPCode') for a in m.GetAtoms()):
            continue
        order = list(range(m.GetNumAtoms()))
        random.shuffle(order)
        s = Chem.RenumberAtoms(m, order)
        Chem.AssignStereochemistryFrom3D(s)
        s.SetProp('_Name', m.GetProp('_Name') + ' shuffled')
        h = Chem.RemoveHs(m)
        Chem.AssignStereochemistryFrom3D(h)
        h.SetProp('_Name', m.GetProp('_Name') + ' without H')
        withh.append(Chem.MolToMolBlock(s))
        without.append(Chem.MolToMolBlock(h))
        if len(withh) == 12:
            break
    for b in withh + without:
        sys.stdout.write(b + '$$$$\n')


main()
