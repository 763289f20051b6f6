#!/usr/bin/env python3
"""Reads the 3D models a host got through the host-link driver with RDKit
and holds them against the input records: every model must parse, in input
order, with the constitution of its input (canonical SMILES without stereo),
every hydrogen as an atom of its own, 3D coordinates, and bond lengths and
contacts a molecule can have. Prints the differences; exit code 1 when there
are any.

    hostlink_rdkit.py input.{sdf,smi} models.sdf
"""
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')


def inputs(path):
    if path.endswith('.smi'):
        return [Chem.MolFromSmiles(line.split()[0]) for line in open(path) if line.strip()]
    return [m for m in Chem.SDMolSupplier(path)]


def flat(mol):
    mol = Chem.RemoveHs(mol)
    Chem.RemoveStereochemistry(mol)
    return Chem.MolToSmiles(mol)


def geometry(mol):
    """The first fault of the model's geometry, or None."""
    pos = mol.GetConformer().GetPositions()
    if max(abs(p[2]) for p in pos) < 0.1:
        return 'flat'
    bonded = set()
    for b in mol.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        bonded.add((min(i, j), max(i, j)))
        d = ((pos[i] - pos[j]) ** 2).sum() ** 0.5
        if not 0.9 <= d <= 2.0:
            return 'bond %d-%d %.2f A' % (i + 1, j + 1, d)
    for i in range(len(pos)):
        for j in range(i + 1, len(pos)):
            d = ((pos[i] - pos[j]) ** 2).sum() ** 0.5
            if (i, j) not in bonded and d < 0.8:
                return 'atoms %d and %d %.2f A apart' % (i + 1, j + 1, d)
    return None


def main():
    ins = inputs(sys.argv[1])
    outs = list(Chem.SDMolSupplier(sys.argv[2], removeHs=False))
    bad = []
    if len(ins) != len(outs):
        bad.append('record count: %d in, %d out' % (len(ins), len(outs)))
    for k, (mi, mo) in enumerate(zip(ins, outs), 1):
        if mo is None:
            bad.append('record %d: not parsed' % k)
            continue
        if flat(mi) != flat(mo):
            bad.append('record %d: %s -> %s' % (k, flat(mi), flat(mo)))
        implicit = sum(a.GetNumImplicitHs() for a in mo.GetAtoms())
        if implicit:
            bad.append('record %d: %d hydrogens not written' % (k, implicit))
        fault = geometry(mo)
        if fault:
            bad.append('record %d: %s' % (k, fault))
    for line in bad:
        print(line)
    print('%d records compared, %d differences' % (len(outs), len(bad)))
    sys.exit(1 if bad else 0)


main()
