"""Reads MOL2 records written by halvex with RDKit (Chem.MolFromMol2Block)
and Open Babel and holds each against the SD record of the same model: the
same elements in the same order, the same coordinates (to the four decimals
both formats hold), the same bonds and the same formal charges. MOL2 holds
no formal charges: a reader derives them from the atom and bond types, and
a charge shared by equivalent atoms (the oxygens of a carboxylate, the
nitrogens of an amidinium) lands on one of them as the reader chooses; such
charges count as the same when they are those of a resonance structure of
the SD record, or differ only in which of the equivalent end atoms of a
group (the same element on the same atom) carries them.

    /usr/bin/python3 mol2_peers.py models.sdf models.mol2

Prints one line per problem and a last line "<n> checked, <k> problems";
exits 1 when there are problems. Open Babel is left out with a line saying
so when it is not installed."""
import shutil
import subprocess
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')

TOLERANCE = 0.00051


def summary(m):
    pos = m.GetConformer().GetPositions()
    return {
        'mol': m,
        'atoms': [(a.GetAtomicNum(), tuple(pos[a.GetIdx()])) for a in m.GetAtoms()],
        'bonds': {tuple(sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))) for b in m.GetBonds()},
        'charges': [a.GetFormalCharge() for a in m.GetAtoms()],
    }


def mol2blocks(text):
    """The records of a MOL2 text, each from its MOLECULE line."""
    out = []
    for line in text.splitlines(keepends=True):
        if line.startswith('@<TRIPOS>MOLECULE'):
            out.append([])
        if out:
            out[-1].append(line)
    return [''.join(b) for b in out]


def rdkit(blocks):
    out = []
    for b in blocks:
        m = Chem.MolFromMol2Block(b, sanitize=False, removeHs=False)
        out.append(None if m is None else summary(m))
    return out


def obabel(path):
    res = subprocess.run(['obabel', '-imol2', path, '-osdf'], capture_output=True, text=True)
    recs = [r for r in res.stdout.split('$$$$\n') if r.strip()]
    mols = [Chem.MolFromMolBlock(r, removeHs=False, sanitize=False) for r in recs]
    return [None if m is None else summary(m) for m in mols]


def resonant(refmol, charges):
    """The charges are those of a resonance structure of the molecule."""
    if sum(charges) != sum(a.GetFormalCharge() for a in refmol.GetAtoms()):
        return False
    m = Chem.Mol(refmol)
    try:
        m.UpdatePropertyCache(strict=False)
        Chem.SanitizeMol(m, Chem.SanitizeFlags.SANITIZE_ALL ^ Chem.SanitizeFlags.SANITIZE_PROPERTIES)
    except Exception:
        return False
    flags = Chem.KEKULE_ALL | Chem.ALLOW_CHARGE_SEPARATION | Chem.UNCONSTRAINED_ANIONS | Chem.UNCONSTRAINED_CATIONS
    sup = Chem.ResonanceMolSupplier(m, flags, 2000)
    for r in sup:
        if r is not None and [a.GetFormalCharge() for a in r.GetAtoms()] == charges:
            return True
    return False


def grouped(m, charges):
    """The charges with those of the equivalent end atoms of each group
    summed onto the group's first one."""
    out = list(charges)
    for a in m.GetAtoms():
        ends = {}
        for n in a.GetNeighbors():
            if n.GetDegree() == 1:
                ends.setdefault(n.GetAtomicNum(), []).append(n.GetIdx())
        for group in ends.values():
            total = sum(out[i] for i in group)
            for i in group:
                out[i] = 0
            out[group[0]] = total
    return out


def samecharges(ref, charges):
    if charges == ref['charges']:
        return True
    if grouped(ref['mol'], charges) == grouped(ref['mol'], ref['charges']):
        return True
    return resonant(ref['mol'], charges)


def compare(ref, got, k, who, problems):
    if [a[0] for a in got['atoms']] != [a[0] for a in ref['atoms']]:
        problems.append(f'record {k}: {who}: elements differ')
        return
    if any(max(abs(p - q) for p, q in zip(a[1], b[1])) > TOLERANCE for a, b in zip(got['atoms'], ref['atoms'])):
        problems.append(f'record {k}: {who}: coordinates differ')
    if got['bonds'] != ref['bonds']:
        problems.append(f'record {k}: {who}: bonds differ')
    if not samecharges(ref, got['charges']):
        diff = [i + 1 for i, (p, q) in enumerate(zip(got['charges'], ref['charges'])) if p != q]
        problems.append(f'record {k}: {who}: formal charges differ at atoms {diff[:6]}')


def main():
    sdpath, path = sys.argv[1], sys.argv[2]
    refs = [summary(m) for m in Chem.SDMolSupplier(sdpath, removeHs=False, sanitize=False)]
    peers = {'RDKit': rdkit(mol2blocks(open(path).read()))}
    if shutil.which('obabel'):
        peers['Open Babel'] = obabel(path)
    else:
        print('Open Babel not installed: left out')
    problems = []
    for who, mols in peers.items():
        if len(mols) != len(refs):
            problems.append(f'{who} read {len(mols)} records against {len(refs)} SD records')
            continue
        for k, (ref, got) in enumerate(zip(refs, mols), 1):
            if got is None:
                problems.append(f'record {k}: {who} cannot read it')
            else:
                compare(ref, got, k, who, problems)
    for p in problems:
        print(p)
    print(f'{len(refs)} checked, {len(problems)} problems')
    sys.exit(1 if problems else 0)


main()
