"""Reads models written by halvex in a modelling format with the peers and
holds each against the SD record the same run wrote for the same model: the
same elements in the same order, the same coordinates (to what the format
holds), the same bonds, and, where the format and the peer carry them, the
same formal charges and atom names unique within the record.

    /usr/bin/python3 model_peers.py pdb|mae|mmod models.sdf models.<format>

pdb is read by RDKit, gemmi and Open Babel; mae by RDKit and Open Babel;
mmod by Open Babel. Prints one line per problem and a last line "<n>
checked, <k> problems"; exits 1 when there are problems. A peer that is not
installed is left out with a line saying so; with none left, nothing is
checked and it exits 2. The peers' Maestro readers may read no structure
without bonds: RDKit may give none for it (said in a line, not a problem),
and Open Babel, which fails the whole file on one, is given the file
without them."""
import os
import shutil
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

RDLogger.DisableLog('rdApp.*')


def summary(m, names=False):
    """Elements with coordinates, bonds with orders, charges (and names)."""
    pos = m.GetConformer().GetPositions()
    atoms = [(a.GetAtomicNum(), tuple(pos[a.GetIdx()])) for a in m.GetAtoms()]
    bonds = {tuple(sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))) for b in m.GetBonds()}
    orders = {tuple(sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))): b.GetBondTypeAsDouble() for b in m.GetBonds()}
    out = {'atoms': atoms, 'bonds': bonds, 'orders': orders, 'charges': [a.GetFormalCharge() for a in m.GetAtoms()]}
    if names:
        out['names'] = [a.GetPDBResidueInfo().GetName() for a in m.GetAtoms()]
    return out


def reference(sdpath):
    return [summary(m) for m in Chem.SDMolSupplier(sdpath, removeHs=False, sanitize=False)]


def pdbentries(text):
    out, cur = [], []
    for line in text.splitlines(keepends=True):
        cur.append(line)
        if line.startswith('END'):
            out.append(''.join(cur))
            cur = []
    return out


def mmodrecords(text):
    lines = text.splitlines(keepends=True)
    out, at = [], 0
    while at < len(lines):
        n = int(lines[at].split()[0])
        out.append(''.join(lines[at:at + n + 1]))
        at += n + 1
    return out


# MacroModel types whose element Open Babel does not know (it takes the
# type number for the atomic number), and the dummy type of elements that
# have no type of their own in the format.
OBUNKNOWN = {31, 38, 51, 61}


def mmodunsure(record):
    return {i for i, line in enumerate(record.splitlines()[1:]) if int(line[:4]) in OBUNKNOWN}


def maeparts(text):
    """The head of a Maestro file and its f_m_ct blocks."""
    parts = text.split('f_m_ct {')
    return parts[0], ['f_m_ct {' + p for p in parts[1:]]


def rdkitpdb(block):
    m = Chem.MolFromPDBBlock(block, removeHs=False, sanitize=False, proximityBonding=False)
    return None if m is None else summary(m, names=True)


def gemmipdb(gemmi, block):
    st = gemmi.read_pdb_string(block)
    atoms, names, serial = [], [], {}
    for res in st[0][0] if len(st) and len(st[0]) else []:
        for a in res:
            serial[a.serial] = len(atoms)
            atoms.append((a.element.atomic_number, (a.pos.x, a.pos.y, a.pos.z)))
            names.append(a.name)
    # gemmi keeps the CONECT lines as they stand; the bonds are read from them.
    bonds = set()
    for line in block.splitlines():
        if line.startswith('CONECT'):
            nums = [int(line[i:i + 5]) for i in range(6, len(line.rstrip()), 5)]
            for b in nums[1:]:
                bonds.add(tuple(sorted((serial[nums[0]], serial[b]))))
    return {'atoms': atoms, 'bonds': bonds, 'names': names}


def obabel(fmt, texts, options=()):
    """Open Babel's SD for each text, each read from a file of its own in
    one run; None for a text it gave no molecule for."""
    with tempfile.TemporaryDirectory() as d:
        paths = []
        for k, text in enumerate(texts):
            paths.append(os.path.join(d, f'{k:06d}.{fmt}'))
            with open(paths[-1], 'w') as f:
                f.write(text)
        out = subprocess.run(['obabel', '-i' + fmt] + paths + list(options) + ['-osdf'],
                             capture_output=True, text=True).stdout
    recs = [r for r in out.split('$$$$\n') if r.strip()]
    mols = [Chem.MolFromMolBlock(r, removeHs=False, sanitize=False) for r in recs]
    return [None if m is None else summary(m) for m in mols]


def compare(ref, got, k, who, problems, tolerance, keys, unsure=()):
    """unsure: atom positions whose element the peer cannot know."""
    if [a[0] for i, a in enumerate(got['atoms']) if i not in unsure] != \
            [a[0] for i, a in enumerate(ref['atoms']) if i not in unsure]:
        problems.append(f'record {k}: {who}: elements differ')
        return
    if any(max(abs(p - q) for p, q in zip(a[1], b[1])) > tolerance for a, b in zip(got['atoms'], ref['atoms'])):
        problems.append(f'record {k}: {who}: coordinates differ')
    for key in keys:
        if got[key] != ref[key]:
            problems.append(f'record {k}: {who}: {key} differ')
    if 'names' in got and len(set(got['names'])) != len(got['names']):
        problems.append(f'record {k}: {who}: atom names not unique')


def main():
    fmt, sdpath, path = sys.argv[1], sys.argv[2], sys.argv[3]
    refs = reference(sdpath)
    text = open(path).read()
    problems = []
    unsure = None
    peers = {}
    if fmt == 'pdb':
        blocks = pdbentries(text)
        peers['RDKit'] = ([rdkitpdb(b) for b in blocks], 0.0011, ('bonds', 'charges'))
        try:
            import gemmi
            peers['gemmi'] = ([gemmipdb(gemmi, b) for b in blocks], 0.0011, ('bonds',))
        except ImportError:
            print('gemmi not installed: left out')
        # -ab: the bonds of the CONECT lines only, none added for close atoms.
        obopts, obkeys, obtext = ['-ab'], ('bonds',), blocks
    elif fmt == 'mae':
        try:
            mols = [None if m is None else summary(m) for m in Chem.MaeMolSupplier(path, removeHs=False, sanitize=False)]
        except RuntimeError as e:
            problems.append(f'RDKit cannot read the file: {e}'.strip())
            mols = None
        peers['RDKit'] = (mols, 0.00051, ('bonds', 'orders', 'charges'))
        head, blocks = maeparts(text)
        obrefs = [k for k, r in enumerate(refs) if r['bonds']]
        leftout = len(blocks) == len(refs) and len(obrefs) < len(refs)
        if leftout:
            print(f'Open Babel: {len(refs) - len(obrefs)} structures without bonds left out')
        obopts, obkeys = [], ('bonds', 'orders', 'charges')
        obtext = [head + ''.join(blocks[k] for k in obrefs)] if leftout else [text]
    else:
        # Open Babel reads the first record of a MacroModel file only.
        obopts, obkeys, obtext = [], ('bonds', 'orders'), mmodrecords(text)
        unsure = [mmodunsure(r) for r in obtext]
    if shutil.which('obabel'):
        got = obabel(fmt, obtext, obopts)
        if fmt == 'mae' and leftout and len(got) == len(obrefs):
            # Its records stand for those of obrefs alone.
            full = [None] * len(refs)
            for k, m in zip(obrefs, got):
                full[k] = m
            got = full
        peers['Open Babel'] = (got, 0.00051 if fmt != 'pdb' else 0.0011, obkeys)
    else:
        print('Open Babel not installed: left out')
    if not peers:
        print(f'no peer installed that reads {fmt}: nothing checked')
        sys.exit(2)
    for who, (mols, tolerance, keys) in peers.items():
        if mols is None:
            continue
        if len(mols) != len(refs):
            problems.append(f'{who} read {len(mols)} records against {len(refs)} SD records')
            continue
        for k, (ref, got) in enumerate(zip(refs, mols), 1):
            if got is None and fmt == 'mae' and not ref['bonds']:
                if who == 'RDKit':
                    print(f'record {k}: RDKit reads no structure without bonds: left out')
            elif got is None:
                problems.append(f'record {k}: {who} cannot read it')
            else:
                compare(ref, got, k, who, problems, tolerance, keys,
                        unsure[k - 1] if who == 'Open Babel' and unsure is not None else ())
    for p in problems:
        print(p)
    print(f'{len(refs)} checked, {len(problems)} problems')
    sys.exit(1 if problems else 0)


main()
