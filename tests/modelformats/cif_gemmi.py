"""Reads the CIF monomer entries halvex wrote with gemmi and holds each
against the SD record the same run wrote for the same model: the atoms with
their elements, the bonds with their measured lengths, every angle at every
atom with its measured value, the torsions (0 or 180 by the measured angle),
the chirality signs by the measured volume, the plane atoms, the atom tree,
and the component list's counts.

    /usr/bin/python3 cif_gemmi.py models.sdf models.cif

Prints one line per problem and a last line "<n> checked, <k> problems";
exits 1 when there are problems. Without gemmi it prints "gemmi not
installed" and exits 2: nothing was checked.
"""
import math
import sys

from measure3d import angle, cross, dot, neighbours, sdrecords, sub, torsion

try:
    import gemmi
except ImportError:
    print('gemmi not installed')
    sys.exit(2)


def check(k, block, listrow, ref, problems):
    el, xyz, bonds = ref['el'], ref['xyz'], ref['bonds']
    cc = gemmi.make_chemcomp_from_block(block)
    say = lambda text: problems.append('entry %d: %s' % (k, text))
    ids = [a.id for a in cc.atoms]
    if len(set(ids)) != len(ids):
        say('atom ids not unique')
    if any(not x or any(c.isspace() for c in x) for x in ids):
        say('atom ids with blanks: %s' % [x for x in ids if not x or any(c.isspace() for c in x)])
    index = {name: i for i, name in enumerate(ids)}
    if [a.el.name.upper() for a in cc.atoms] != [e.upper() for e in el]:
        say('elements differ: %s' % [a.el.name for a in cc.atoms])
        return
    if int(listrow[0]) != len(el) or int(listrow[1]) != sum(e != 'H' for e in el):
        say('component counts %s' % listrow)
    nb = neighbours(ref)
    got = {}
    for b in cc.rt.bonds:
        i, j = index[b.id1.atom], index[b.id2.atom]
        got[(min(i, j), max(i, j))] = b.value
    if set(got) != bonds:
        say('bonds differ')
    for (i, j), v in got.items():
        d = math.dist(xyz[i], xyz[j])
        if abs(d - v) > 0.001:
            say('bond %s-%s %.3f, measured %.4f' % (ids[i], ids[j], v, d))
    angles = {}
    for a in cc.rt.angles:
        i, j, l = index[a.id1.atom], index[a.id2.atom], index[a.id3.atom]
        angles[(j, min(i, l), max(i, l))] = a.value
        m = angle(xyz[i], xyz[j], xyz[l])
        if abs(m - a.value) > 0.05:
            say('angle %s-%s-%s %.3f, measured %.3f' % (ids[i], ids[j], ids[l], a.value, m))
    want = {(j, p, q) for j in nb for p in nb[j] for q in nb[j] if p < q}
    if set(angles) != want or len(angles) != len(cc.rt.angles):
        say('angles: %d written, %d at the atoms' % (len(cc.rt.angles), len(want)))
    for t in cc.rt.torsions:
        q = [index[x.atom] for x in (t.id1, t.id2, t.id3, t.id4)]
        if (min(q[1], q[2]), max(q[1], q[2])) not in bonds or q[0] not in nb[q[1]] or q[3] not in nb[q[2]]:
            say('torsion %s not along bonds' % t.label)
            continue
        m = abs(torsion(*[xyz[i] for i in q]))
        if abs(m - 90.0) > 1.0 and t.value != (180.0 if m >= 90.0 else 0.0):
            say('torsion %s %.1f, measured %.1f' % (t.label, t.value, m))
    for c in cc.rt.chirs:
        q = [index[x.atom] for x in (c.id_ctr, c.id1, c.id2, c.id3)]
        o = xyz[q[0]]
        vol = dot(sub(xyz[q[1]], o), cross(sub(xyz[q[2]], o), sub(xyz[q[3]], o)))
        sign = gemmi.ChiralityType.Positive if vol >= 0 else gemmi.ChiralityType.Negative
        if abs(vol) > 0.01 and c.sign != sign:
            say('chirality at %s %s, volume %.3f' % (c.id_ctr.atom, c.sign, vol))
    for p in cc.rt.planes:
        if len(p.ids) < 3 or any(x.atom not in index for x in p.ids):
            say('plane %s with %d atoms' % (p.label, len(p.ids)))
    tree = block.find('_chem_comp_tree.', ['atom_id', 'connect_type'])
    walked = [gemmi.cif.as_string(r[0]) for r in tree if r[1] != 'ADD']
    closures = sum(1 for r in tree if r[1] == 'ADD')
    if sorted(walked) != sorted(ids):
        say('tree rows %d for %d atoms' % (len(walked), len(ids)))
    elif closures != len(bonds) - len(ids) + 1:
        say('%d ring closures for %d rings' % (closures, len(bonds) - len(ids) + 1))
    return len(cc.rt.torsions), len(cc.rt.chirs), len(cc.rt.planes)


def main():
    refs = sdrecords(sys.argv[1])
    doc = gemmi.cif.read_file(sys.argv[2])
    lists = [b for b in doc if b.name.startswith('comp_list')]
    comps = [b for b in doc if b.name.startswith('comp_') and not b.name.startswith('comp_list')]
    problems = []
    if len(comps) != len(refs) or len(lists) != len(refs):
        problems.append('%d entries for %d records' % (len(comps), len(refs)))
    totals = [0, 0, 0]
    for k, (block, lst, ref) in enumerate(zip(comps, lists, refs), 1):
        row = lst.find('_chem_comp.', ['number_atoms_all', 'number_atoms_nh'])
        counts = check(k, block, list(row[0]), ref, problems)
        if counts:
            totals = [x + y for x, y in zip(totals, counts)]
    for p in problems:
        print(p)
    print('torsions %d, chiralities %d, planes %d' % tuple(totals))
    print('%d checked, %d problems' % (len(comps), len(problems)))
    sys.exit(1 if problems else 0)


main()
