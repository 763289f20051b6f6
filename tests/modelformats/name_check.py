"""Holds the atom names of the files that one run wrote for the same models
against each other: every writer that names atoms gives each atom the name
of the PDB entry (MOL2 up to the case of its letters), and the names of one
residue are unique.

    /usr/bin/python3 name_check.py DIR

DIR holds m.pdb and any of m.mmod, m.mae, m.top, m.odb, m.dic, m.cif,
m.dyana, m.mol2, each with the same records in the same order (CIF: the
records it wrote, found by their titles). Prints one line per problem and a
last line "<n> checked, <k> problems"; exits 1 when there are problems.

The parsers serve bench/atomnames.py as well.
"""
import math
import os
import re
import sys


def pdbentries(text):
    """Per entry: 'names' (four columns each), 'res' (residue names), 'xyz', 'bonds' (0-based, a < b)."""
    out, cur = [], None
    for line in text.splitlines():
        if cur is None:
            cur = {'title': '', 'names': [], 'res': [], 'xyz': [], 'bonds': set()}
        if line.startswith('COMPND'):
            cur['title'] = line[10:].rstrip()
        elif line.startswith(('ATOM  ', 'HETATM')):
            cur['names'].append(line[12:16])
            cur['res'].append(line[17:20])
            cur['xyz'].append(tuple(float(line[k:k + 8]) for k in (30, 38, 46)))
        elif line.startswith('CONECT'):
            nums = [int(line[k:k + 5]) for k in range(6, len(line), 5) if line[k:k + 5].strip()]
            for b in nums[1:]:
                cur['bonds'].add((min(nums[0], b) - 1, max(nums[0], b) - 1))
        elif line.startswith('END'):
            out.append(cur)
            cur = None
    return out


def mmodnames(text):
    out, lines, at = [], text.splitlines(), 0
    while at < len(lines):
        n = int(lines[at][1:6])
        out.append([l[-4:] for l in lines[at + 1:at + 1 + n]])
        at += 1 + n
    return out


def maenames(text):
    out = []
    for block in text.split('f_m_ct {')[1:]:
        atoms = block.split('m_atom[')[1].split(':::')[1]
        names = []
        for row in atoms.strip('\n').split('\n'):
            if row.strip():
                names.append(re.findall(r'"((?:[^"\\]|\\.)*)"', row)[3])
        out.append(names)
    return out


def topnames(text):
    return [[l[5:11] for l in e.splitlines() if l.startswith('ATOM ')] for e in re.split('(?m)^RESIDUE ', text)[1:]]


def odbbonds(text):
    """Per entry the name pairs of its bond lines (names with blanks cut)."""
    return [[tuple(l.split()[1:3]) for l in e.splitlines() if l.startswith('bond_distance ')]
            for e in text.split('!!!!! ADD THIS FILE')[1:]]


def dicnames(text):
    out, cur = [], None
    for l in text.splitlines():
        if len(l) >= 66 and l[45:50] == '    1' and cur is None:
            cur = []
        elif cur is not None and l[45:50] == '   -1':
            out.append(cur)
            cur = None
        elif cur is not None:
            cur.append(l[75:79])
    return out


def cifnames(text):
    """Title -> atom ids of the atom loop (quotes taken off)."""
    titles = re.findall(r"(?m)^\S+\s+\S+\s+'(.*)' non-polymer", text)
    out = {}
    for title, block in zip(titles, text.split('_chem_comp_atom.partial_charge\n')[1:]):
        ids = []
        for l in block.splitlines():
            if l.startswith('loop_'):
                break
            w = l.split()
            if len(w) == 5:
                ids.append(w[1].strip("'"))
        out[title] = ids
    return out


def dyanaatoms(text):
    """Per entry the (name, xyz) of the residue's atoms, pseudo atoms left out."""
    out = []
    for e in text.split('COMMENT   Here starts the residue itself')[1:]:
        lines = e.split('\n')
        at = next(i for i, l in enumerate(lines) if l.startswith('RESIDUE   '))
        ntors = int(lines[at][15:20])
        atoms = []
        for l in lines[at + 1 + ntors:]:
            if not l:
                break
            if l[10:15].strip() != 'XPSEU':
                atoms.append((l[5:10], tuple(float(l[k:k + 10]) for k in (30, 40, 50))))
        out.append(atoms)
    return out


def mol2names(text):
    out = []
    for m in re.split(r'(?m)^@<TRIPOS>MOLECULE', text)[1:]:
        atoms = re.split(r'(?m)^@<TRIPOS>ATOM\s*$', m)[1]
        atoms = re.split(r'(?m)^@<TRIPOS>', atoms)[0]
        out.append([l.split()[1] for l in atoms.splitlines() if l.strip()])
    return out


def repeated(names):
    """The first name given twice, or None."""
    seen = set()
    for n in names:
        if n in seen:
            return n
        seen.add(n)
    return None


def bycoords(pdb, atoms):
    """The PDB atoms nearest to the coordinates given, None where none is near."""
    cells = {}
    for i, p in enumerate(pdb['xyz']):
        cells.setdefault(tuple(math.floor(c) for c in p), []).append(i)
    out = []
    for _, q in atoms:
        best, bestd = None, 0.0011
        base = tuple(math.floor(c) for c in q)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for i in cells.get((base[0] + dx, base[1] + dy, base[2] + dz), []):
                        d = max(abs(a - b) for a, b in zip(pdb['xyz'][i], q))
                        if d < bestd:
                            best, bestd = i, d
        out.append(best)
    return out


def differ(pdb, fmt, names):
    """The first atom (0-based) whose name in fmt is not its PDB name, -1 when all agree."""
    ref = [n.strip() for n in pdb['names']]
    got = [n.strip() for n in names]
    if fmt == 'mol2':
        ref, got = [n.upper() for n in ref], [n.upper() for n in got]
    if len(got) != len(ref):
        return min(len(got), len(ref))
    return next((i for i, (a, b) in enumerate(zip(ref, got)) if a != b), -1)


def odbdiffer(pdb, pairs):
    """The first bond line whose names are not those of a bond of the PDB entry, None when all are."""
    index = {}
    for i, n in enumerate(pdb['names']):
        index.setdefault(n.strip(), []).append(i)
    for p in pairs:
        a, b = index.get(p[0], []), index.get(p[1], [])
        if len(a) != 1 or len(b) != 1 or (min(a[0], b[0]), max(a[0], b[0])) not in pdb['bonds']:
            return p
    if len(pairs) != len(pdb['bonds']):
        return ('%d bonds' % len(pairs),)
    return None


def dyananames(pdb, atoms):
    """The DYANA names in the order of the PDB atoms, None where an atom is not found."""
    names = [None] * len(pdb['names'])
    for (name, _), i in zip(atoms, bycoords(pdb, atoms)):
        if i is not None:
            names[i] = name
    return names


PARSERS = {'mmod': mmodnames, 'mae': maenames, 'top': topnames, 'dic': dicnames, 'mol2': mol2names}


def compare(pdbs, texts):
    """Problems of the records: names repeated in the PDB residue, names of the other files not the PDB's.
    texts maps formats to the text written; returns (problem lines, set of records with a repeat,
    {format: set of records whose names differ})."""
    problems, repeats, diffs = [], set(), {}
    for k, pdb in enumerate(pdbs, 1):
        r = repeated(n.strip() for n in pdb['names'])
        if r is not None:
            repeats.add(k)
            problems.append('pdb entry %d: name %s given twice' % (k, r))
    for fmt, text in sorted(texts.items()):
        diffs[fmt] = set()

        def say(k, what):
            diffs[fmt].add(k)
            problems.append('%s entry %d: %s' % (fmt, k, what))

        if fmt == 'cif':
            ids = cifnames(text)
            for k, pdb in enumerate(pdbs, 1):
                if pdb['title'] in ids:
                    i = differ(pdb, fmt, ids[pdb['title']])
                    if i >= 0:
                        say(k, 'atom %d named otherwise than in the PDB' % (i + 1))
            continue
        if fmt == 'odb':
            got = odbbonds(text)
        elif fmt == 'dyana':
            got = [dyananames(p, a) for p, a in zip(pdbs, dyanaatoms(text))]
        else:
            got = PARSERS[fmt](text)
        if len(got) != len(pdbs):
            say(0, '%d entries for %d PDB entries' % (len(got), len(pdbs)))
        for k, (pdb, names) in enumerate(zip(pdbs, got), 1):
            if fmt == 'odb':
                p = odbdiffer(pdb, names)
                if p is not None:
                    say(k, 'bond line %s names no bond of the PDB entry' % ' '.join(p))
                continue
            if None in names:
                say(k, 'atom %d not found' % (names.index(None) + 1))
                continue
            i = differ(pdb, fmt, names)
            if i >= 0:
                say(k, 'atom %d named otherwise than in the PDB' % (i + 1))
    return problems, repeats, diffs


def main():
    d = sys.argv[1]
    read = lambda ext: open(os.path.join(d, 'm.' + ext)).read()
    pdbs = pdbentries(read('pdb'))
    texts = {f: read(f) for f in ('mmod', 'mae', 'top', 'odb', 'dic', 'cif', 'dyana', 'mol2')
             if os.path.exists(os.path.join(d, 'm.' + f))}
    problems = compare(pdbs, texts)[0]
    for p in problems:
        print(p)
    print('%d checked, %d problems' % (len(pdbs), len(problems)))
    sys.exit(1 if problems else 0)


if __name__ == '__main__':
    main()
