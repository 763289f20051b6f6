"""Checks the restraint libraries halvex wrote (XPLOR topology and
parameters, O datablocks, PROTIN dictionaries, DYANA residues) against the
SD and PDB records the same run wrote for the same models: every name used
is a defined atom, every type has its MASS and NONBONDED line once, the
bonds are the model's, the measured values (lengths, angles, torsions) are
those of the coordinates, the fixed columns hold, and the DYANA tree numbers
run 1..N once each.

    /usr/bin/python3 restraint_check.py DIR

DIR holds m.sdf and m.pdb and any of m.top, m.par (needs m.top), m.odb,
m.dic, m.dyana. Prints one line per problem and a last line "<n> checked,
<k> problems"; exits 1 when there are problems.
"""
import math
import os
import re
import sys

from measure3d import angle, neighbours, sdrecords, torsion

problems = []


def say(fmt, k, text):
    problems.append('%s entry %d: %s' % (fmt, k, text))


def pdbnames(path, recs):
    k = 0
    names = []
    for line in open(path):
        if line.startswith(('ATOM', 'HETATM')):
            names.append(line[12:16])
        elif line.startswith('END'):
            recs[k]['names'] = names
            recs[k]['index'] = {n.strip(): i for i, n in enumerate(names)}
            names = []
            k += 1


def measure(rec, atoms):
    p = [rec['xyz'][a] for a in atoms]
    return {2: lambda: math.dist(*p), 3: lambda: angle(*p), 4: lambda: torsion(*p)}[len(p)]()


def near(x, y, tol):
    return abs(x - y) <= tol


def nearangle(x, y, tol):
    return abs((x - y + 180.0) % 360.0 - 180.0) <= tol


def fixedvalue(rec, atoms, value):
    """A fixed torsion is 0 or 180 by the measured angle (near 90 either)."""
    m = abs(measure(rec, atoms))
    return abs(m - 90.0) < 1.0 or value == (180.0 if m >= 90.0 else 0.0)


def linear(rec, q):
    """Three atoms of the torsion q nearly on a line: its angle is not defined."""
    return measure(rec, q[:3]) > 179.0 or measure(rec, q[1:]) > 179.0


def entries(text, start):
    parts = re.split('(?m)^(?=' + start + ')', text)
    return [p for p in parts if p.startswith(start)]


def checktop(recs, text):
    types = []
    for k, (rec, e) in enumerate(zip(recs, entries(text, 'Remarks halvex')), 1):
        masses = [l.split()[1] for l in e.splitlines() if l.startswith('MASS ')]
        if len(set(masses)) != len(masses):
            say('top', k, 'MASS defined twice')
        atoms = {}
        for l in e.splitlines():
            if l.startswith('ATOM '):
                name, typ = l[5:11].strip(), l[17:23].strip()
                atoms[name] = typ
                if typ not in masses:
                    say('top', k, 'type %s without MASS' % typ)
        if [n.strip() for n in rec['names']] != list(atoms):
            say('top', k, 'atoms differ from the model')
            types.append({})
            continue
        idx = rec['index']
        bonds = set()
        for l in e.splitlines():
            w = l.split('!')[0].split()
            if not w or w[0] not in ('BOND', 'DIHEDRAL', 'IMPROPER'):
                continue
            if any(x not in atoms for x in w[1:]):
                say('top', k, 'undefined name in ' + l)
                continue
            q = [idx[x] for x in w[1:]]
            if w[0] == 'BOND':
                bonds.add((min(q), max(q)))
            if w[0] == 'DIHEDRAL':
                ta = float(l.split(' TA ')[1])
                if not linear(rec, q) and not nearangle(measure(rec, q), ta, 0.1):
                    say('top', k, 'torsion %s, measured %.2f' % (l, measure(rec, q)))
        if bonds != rec['bonds']:
            say('top', k, 'bonds differ from the model')
        types.append(atoms)
    return types


def checkpar(recs, text, types):
    for k, (rec, e, atoms) in enumerate(zip(recs, entries(text, 'Remarks halvex'), types), 1):
        nonb = [l.split()[1] for l in e.splitlines() if l.startswith('NONBONDED ')]
        if len(set(nonb)) != len(nonb):
            say('par', k, 'NONBONDED defined twice')
        if set(atoms.values()) - set(nonb):
            say('par', k, 'types without NONBONDED: %s' % (set(atoms.values()) - set(nonb)))
        bytype = {}
        for name, typ in atoms.items():
            bytype.setdefault(typ, []).append(rec['index'][name])
        nb = neighbours(rec)
        nangles = 0
        for l in e.splitlines():
            w = l.split('!')[0].split()
            if not w or w[0] not in ('BOND', 'ANGLE', 'DIHEDRAL', 'IMPROPER'):
                continue
            n = {'BOND': 2, 'ANGLE': 3, 'DIHEDRAL': 4, 'IMPROPER': 4}[w[0]]
            if any(t not in bytype for t in w[1:1 + n]):
                say('par', k, 'undefined type in ' + l)
                continue
            if any(len(bytype[t]) > 1 for t in w[1:1 + n]):
                continue
            q = [bytype[t][0] for t in w[1:1 + n]]
            value = float(w[n + 2] if n == 2 else w[n + 2] if n == 3 else w[n + 3])
            nangles += w[0] == 'ANGLE'
            if w[0] == 'BOND' and not near(measure(rec, q), value, 0.001):
                say('par', k, '%s measured %.4f' % (l, measure(rec, q)))
            if w[0] == 'ANGLE' and not near(measure(rec, q), value, 0.06):
                say('par', k, '%s measured %.2f' % (l, measure(rec, q)))
            if w[0] == 'DIHEDRAL' and not fixedvalue(rec, q, value):
                say('par', k, '%s measured %.1f' % (l, measure(rec, q)))
            if w[0] == 'IMPROPER' and 'chiral' in l and not nearangle(measure(rec, q), value, 0.06):
                say('par', k, '%s measured %.3f' % (l, measure(rec, q)))
        if nangles != sum(len(s) * (len(s) - 1) // 2 for s in nb.values()):
            say('par', k, '%d angles' % nangles)


def checkodb(recs, text):
    for k, (rec, e) in enumerate(zip(recs, entries(text, '! halvex')), 1):
        idx, nb = rec['index'], neighbours(rec)
        counts = {'bond_distance': 0, 'bond_angle': 0, 'torsion': 0}
        lines = e.splitlines()
        for n, l in enumerate(lines):
            w = l.split()
            if not w or w[0] not in ('bond_distance', 'bond_angle', 'torsion_fixed', 'torsion_flexible'):
                continue
            names = w[1:-2]
            if any(x not in idx for x in names):
                say('odb', k, 'undefined name in ' + l)
                continue
            q, value = [idx[x] for x in names], float(w[-2])
            if w[0] == 'bond_distance':
                counts['bond_distance'] += 1
                ok = near(measure(rec, q), value, 0.001) and (min(q), max(q)) in rec['bonds']
            elif w[0] == 'bond_angle':
                counts['bond_angle'] += 1
                ok = near(measure(rec, q), value, 0.02)
            elif w[0] == 'torsion_flexible':
                counts['torsion'] += 1
                ok = linear(rec, q) or nearangle(measure(rec, q), value, 0.06)
            elif lines[n + 1] == '! chiral':
                ok = all(x in nb[q[0]] for x in q[1:]) and nearangle(measure(rec, q), value, 0.06)
            elif lines[n + 1] == '! flat':
                ok = set(q[1:]) == nb[q[0]] and value == 0.0
            else:
                counts['torsion'] += 1
                ok = q[1] in nb[q[0]] and q[2] in nb[q[1]] and q[3] in nb[q[2]] and (linear(rec, q) or fixedvalue(rec, q, value))
            if not ok:
                say('odb', k, '%s measured %.3f' % (l, measure(rec, q)))
        # Torsions through three atoms on a line may be left out.
        quads = [(i, a, b, l) for x, y in rec['bonds'] for a, b in ((x, y),) for i in nb[a] - {b} for l in nb[b] - {a}]
        optional = sum(1 for t in quads if linear(rec, t))
        want = {'bond_distance': len(rec['bonds']),
                'bond_angle': sum(len(s) * (len(s) - 1) // 2 for s in nb.values()), 'torsion': len(quads)}
        if counts['torsion'] >= want['torsion'] - optional:
            counts['torsion'] = want['torsion']
        if counts != want:
            say('odb', k, 'lines %s, wanted %s' % (counts, want))


def bondcount(rec):
    """Bonds between all atom pairs (breadth-first), None between fragments."""
    nb, n = neighbours(rec), len(rec['xyz'])
    out = []
    for a in range(n):
        d, front = {a: 0}, [a]
        while front:
            nxt = []
            for x in front:
                for y in nb[x]:
                    if y not in d:
                        d[y] = d[x] + 1
                        nxt.append(y)
            front = nxt
        out.append(d)
    return out


def fields(text, width):
    return [text[i:i + width] for i in range(0, len(text), width)]


def checkdic(recs, text):
    lines = text.split('\n')
    at = 0
    for k, rec in enumerate(recs, 1):
        n, idx, nb = len(rec['xyz']), rec['index'], neighbours(rec)
        head = lines[at]
        if len(head) != 70 or int(head[45:50]) != 1:
            say('dic', k, 'group line %r' % head)
            return
        at += 1
        for i in range(n):
            l = lines[at + i]
            xyz = [float(x) for x in fields(l[:30], 10)]
            if len(l) != 79 or int(l[50:55]) != i + 1 or l[75:].strip() != rec['names'][i].strip():
                say('dic', k, 'atom line %r' % l)
            elif any(abs(x - y) > 0.00006 for x, y in zip(xyz, rec['xyz'][i])):
                say('dic', k, 'atom %d at %s' % (i + 1, xyz))
        at += n
        if int(lines[at][45:50]) != -1:
            say('dic', k, 'no END after %d atoms' % n)
        at += 1
        groupid, count = int(lines[at][10:15]), int(lines[at][15:20])
        at += 1
        entries = []
        while not lines[at].startswith('END '):
            if len(lines[at]) > 80 or len(lines[at]) % 10:
                say('dic', k, 'bond line %r' % lines[at])
            entries += [tuple(int(f[p:q]) for p, q in ((0, 3), (3, 6), (6, 8), (8, 10))) for f in fields(lines[at], 10)]
            at += 1
        want = [(a + 1, b + 1, 1, 1) for a, b in rec['bonds']]
        want += [(p + 1, q + 1, 2, 2) for j in nb for p in nb[j] for q in nb[j] if p < q]
        norm = lambda e: (min(e[0], e[1]), max(e[0], e[1]), e[2])
        if count != len(entries) or sorted(map(norm, entries)) != sorted(map(norm, want)):
            say('dic', k, '%d bond entries for %d, %d wanted' % (len(entries), count, len(want)))
        at += 1
        while not lines[at].startswith('END 99'):
            l = lines[at]
            # The group id has two columns; ids from 100 on widen the line
            # before the counts, so the fields are read from the end.
            width = 80 + max(0, len(str(groupid)) - 2)
            atoms = [int(f) for f in fields(l[-68:-4], 4) if f.strip()]
            heavy = sum(rec['el'][a - 1] != 'H' for a in atoms)
            if len(l) != width or int(l[-74:-71]) != heavy or int(l[-71:-68]) != len(atoms) or len(set(atoms)) != len(atoms):
                say('dic', k, 'plane line %r' % l)
            at += 1
        at += 1
        while not lines[at].startswith('END 100'):
            c = [int(f) for f in fields(lines[at][10:30], 5)]
            if any(x - 1 not in nb[c[0] - 1] for x in c[1:]):
                say('dic', k, 'chiral line %r' % lines[at])
            at += 1
        at += 1
        dist = bondcount(rec)
        if not lines[at].startswith('END '):
            count = int(lines[at][15:20])
            at += 1
            pairs = []
            while not lines[at].startswith('END '):
                pairs += [(int(f[:3]), int(f[3:6]), int(f[6:8])) for f in fields(lines[at], 8)]
                at += 1
            want = [(j + 1, l + 1, 1 if dist[j].get(l) == 3 else 2) for j in range(n) for l in range(j + 1, n)
                    if dist[j].get(l, 0) > 2 and math.dist(rec['xyz'][j], rec['xyz'][l]) < 3.9999]
            got = [p for p in pairs if math.dist(rec['xyz'][p[0] - 1], rec['xyz'][p[1] - 1]) < 3.9999]
            if count != len(pairs) or got != want:
                say('dic', k, '%d close pairs, %d wanted' % (len(pairs), len(want)))
        at += 4


def checkdyana(recs, text):
    for k, (rec, e) in enumerate(zip(recs, entries(text, 'COMMENT   halvex')), 1):
        lines = e.split('\n')
        n, nb = len(rec['xyz']), neighbours(rec)
        at = next(i for i, l in enumerate(lines) if l.startswith('#ATOMTYPES'))
        ntypes = int(lines[at][10:])
        names = [l[6:11].strip() for l in lines[at + 1:at + 1 + ntypes]]
        if lines[at + 1 + ntypes] != '#' or len(set(names)) != len(names):
            say('dyana', k, 'atom types %s' % names)
        at = next(i for i, l in enumerate(lines) if l.startswith('RESIDUE   ') and not l.startswith('RESIDUE   L'))
        ntors, total = int(lines[at][15:20]), int(lines[at][20:25])
        tors = [[int(f) for f in fields(l[30:55], 5)] for l in lines[at + 1:at + 1 + ntors]]
        atoms = []
        for l in lines[at + 1 + ntors:]:
            if not l:
                break
            if len(l) != 85:
                say('dyana', k, 'atom line %r' % l)
            atoms.append((int(l[:4]), l[5:10].strip(), l[10:15].strip(), [float(f) for f in fields(l[30:60], 10)],
                          [int(f) for f in fields(l[60:85], 5)]))
        if sorted(a[0] for a in atoms) != list(range(1, total + 1)):
            say('dyana', k, 'tree numbers %s for %d' % (sorted(a[0] for a in atoms), total))
            continue
        real = [a for a in atoms if a[2] != 'XPSEU']
        # The atoms have the names of the PDB entry.
        index = {a[0]: rec['index'].get(a[1], -1) for a in real}
        if sorted(index.values()) != list(range(n)):
            say('dyana', k, 'atoms differ from the model')
            continue
        bynum = {a[0]: a for a in atoms}
        for num, name, typ, xyz, links in real:
            i = index[num]
            if any(abs(x - y) > 0.00006 for x, y in zip(xyz, rec['xyz'][i])):
                say('dyana', k, 'atom %s at %s' % (name, xyz))
            got = {index[x] for x in links[:4] if x}
            if (got != nb[i] and len(nb[i]) <= 4) or not got <= nb[i]:
                say('dyana', k, 'atom %s bonded to %s' % (name, links[:4]))
            if links[4] and bynum[links[4]][2] != 'XPSEU':
                say('dyana', k, 'atom %s with pseudo atom %d' % (name, links[4]))
        for q in (a for a in atoms if a[2] == 'XPSEU'):
            hs = [rec['xyz'][index[a[0]]] for a in real if a[4][4] == q[0]]
            mean = [sum(c) / len(hs) for c in zip(*hs)] if hs else None
            if not mean or any(abs(x - y) > 0.0002 for x, y in zip(q[3], mean)):
                say('dyana', k, 'pseudo atom %s' % q[1])
        for t in tors:
            if any(x not in index for x in t[:4]) or t[4] not in bynum:
                say('dyana', k, 'torsion %s' % t)
                continue
            i, p, c, l = [index[x] for x in t[:4]]
            if p not in nb[i] or c not in nb[p] or l not in nb[c] or not t[3] <= t[4]:
                say('dyana', k, 'torsion %s not along bonds' % t)
        for l in lines:
            w = l.split()
            if len(w) == 8 and w[7] == '10.0':
                a, b = rec['index'][w[2]], rec['index'][w[5]]
                if abs(math.dist(rec['xyz'][a], rec['xyz'][b]) - float(w[6])) > 0.006:
                    say('dyana', k, 'distance limit ' + l)


def main():
    d = sys.argv[1]
    recs = sdrecords(os.path.join(d, 'm.sdf'))
    pdbnames(os.path.join(d, 'm.pdb'), recs)
    read = lambda ext: open(os.path.join(d, 'm.' + ext)).read() if os.path.exists(os.path.join(d, 'm.' + ext)) else None
    if read('top') is not None:
        types = checktop(recs, read('top'))
        if read('par') is not None:
            checkpar(recs, read('par'), types)
    if read('odb') is not None:
        checkodb(recs, read('odb'))
    if read('dic') is not None:
        checkdic(recs, read('dic'))
    if read('dyana') is not None:
        checkdyana(recs, read('dyana'))
    for p in problems:
        print(p)
    print('%d checked, %d problems' % (len(recs), len(problems)))
    sys.exit(1 if problems else 0)


main()
