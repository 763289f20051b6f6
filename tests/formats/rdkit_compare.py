#!/usr/bin/env python3
"""Compares the records of an SD file with those the engine wrote (SD or RD)
as RDKit reads them: every written record must parse, with the same atoms
(element, charge, isotope, radical electrons), the same bonds and the same stereo-aware
canonical SMILES as its input record (records written afresh: without
double-bond configurations). Prints the differences; exit code 1
when there are any.

    rdkit_compare.py input.sdf output.{sdf,rdf} sdf|rdf [inorder]
"""
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')


def sdblocks(text):
    return [r for r in text.split('$$$$\n') if r.strip()]


def rdblocks(text):
    out, cur = [], None
    for line in text.splitlines(keepends=True):
        if cur is None:
            if '$MFMT' in line:
                cur = []
            continue
        cur.append(line)
        if line.rstrip('\r\n') == 'M  END':
            out.append(''.join(cur))
            cur = None
    return out


def atoms(m):
    return [(a.GetSymbol(), a.GetFormalCharge(), a.GetIsotope(), a.GetNumRadicalElectrons()) for a in m.GetAtoms()]


def bonds(m, inorder):
    rows = []
    for b in m.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if inorder:
            rows.append((min(i, j), max(i, j), b.GetBondTypeAsDouble()))
        else:
            s = sorted((m.GetAtomWithIdx(i).GetSymbol(), m.GetAtomWithIdx(j).GetSymbol()))
            rows.append((s[0], s[1], b.GetBondTypeAsDouble()))
    return sorted(rows)


def noez(m):
    """SMILES without double-bond configurations: a fresh record writes a
    double bond of unknown configuration as one taken from the coordinates."""
    m = Chem.Mol(m)
    for b in m.GetBonds():
        if b.GetBondType() == Chem.BondType.DOUBLE:
            b.SetStereo(Chem.BondStereo.STEREONONE)
        b.SetBondDir(Chem.BondDir.NONE)
    return Chem.MolToSmiles(m)


def main():
    inp, outp, fmt = sys.argv[1], sys.argv[2], sys.argv[3]
    inorder = len(sys.argv) > 4 and sys.argv[4] == 'inorder'
    ins = sdblocks(open(inp).read())
    text = open(outp).read()
    outs = sdblocks(text) if fmt == 'sdf' else rdblocks(text)
    bad = []
    if len(ins) != len(outs):
        bad.append('record count: %d in, %d out' % (len(ins), len(outs)))
    for k, (a, b) in enumerate(zip(ins, outs), 1):
        mi = Chem.MolFromMolBlock(a, removeHs=False)
        mo = Chem.MolFromMolBlock(b, removeHs=False)
        if mo is None:
            bad.append('record %d: not parsed' % k)
            continue
        if mi is None:
            continue
        if mi.GetNumAtoms() != mo.GetNumAtoms() or mi.GetNumBonds() != mo.GetNumBonds():
            bad.append('record %d: %d/%d atoms, %d/%d bonds' % (k, mi.GetNumAtoms(), mo.GetNumAtoms(),
                                                                  mi.GetNumBonds(), mo.GetNumBonds()))
            continue
        ai, ao = atoms(mi), atoms(mo)
        if (ai if inorder else sorted(ai)) != (ao if inorder else sorted(ao)):
            bad.append('record %d: atoms differ' % k)
        if bonds(mi, inorder) != bonds(mo, inorder):
            bad.append('record %d: bonds differ' % k)
        si, so = (Chem.MolToSmiles(mi), Chem.MolToSmiles(mo)) if inorder else (noez(mi), noez(mo))
        if si != so:
            bad.append('record %d: %s -> %s' % (k, si, so))
    for line in bad:
        print(line)
    print('%d records compared, %d differences' % (len(outs), len(bad)))
    sys.exit(1 if bad else 0)


main()
