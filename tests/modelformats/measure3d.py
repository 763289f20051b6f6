"""What the checkers of written restraint files share: SD records read
into elements, coordinates and bonds, and the geometry measured on them
(lengths in angstrom, angles and torsions in degrees; a torsion is positive
when, looking along the middle bond, the near bond turns clockwise onto the
far one)."""
import math


def sdrecords(path):
    """Per V2000 record: 'el' elements, 'xyz' coordinates, 'bonds' 0-based pairs a < b."""
    out = []
    for rec in open(path).read().split('$$$$\n'):
        lines = rec.split('\n')
        if len(lines) < 4 or 'V2000' not in lines[3]:
            continue
        na, nb = int(lines[3][:3]), int(lines[3][3:6])
        el = [lines[4 + i][31:34].strip() for i in range(na)]
        xyz = [tuple(float(lines[4 + i][k:k + 10]) for k in (0, 10, 20)) for i in range(na)]
        bonds = set()
        for i in range(nb):
            l = lines[4 + na + i]
            a, b = int(l[:3]) - 1, int(l[3:6]) - 1
            bonds.add((min(a, b), max(a, b)))
        out.append({'el': el, 'xyz': xyz, 'bonds': bonds})
    return out


def sub(p, q):
    return tuple(x - y for x, y in zip(p, q))


def dot(u, v):
    return sum(x * y for x, y in zip(u, v))


def cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def angle(p, q, r):
    u, v = sub(p, q), sub(r, q)
    return math.degrees(math.acos(max(-1.0, min(1.0, dot(u, v) / math.sqrt(dot(u, u) * dot(v, v))))))


def torsion(p, q, r, s):
    b1, b2, b3 = sub(q, p), sub(r, q), sub(s, r)
    n1, n2 = cross(b1, b2), cross(b2, b3)
    return math.degrees(math.atan2(math.sqrt(dot(b2, b2)) * dot(b1, n2), dot(n1, n2)))


def neighbours(rec):
    nb = {i: set() for i in range(len(rec['xyz']))}
    for a, b in rec['bonds']:
        nb[a].add(b)
        nb[b].add(a)
    return nb
