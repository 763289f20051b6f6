#!/usr/bin/env python3
"""Compares two ways of signing a torsion angle on every torsion a-b-c-d of
the 3D structures in the SD files given (.gz too): the sign of the dot
product of N x M with c - b (what builder/numtools.cpp does), and the test
that every component of the unit vectors of N x M and c - b has a product
>= 0. N and M are the unit normals of the planes a-b-c and b-c-d.
Prints the number of torsions, how many the two signs differ on, and the
largest |angle| among those (a difference on a torsion of 0 or 180 degrees
changes nothing)."""
import gzip
import math
import sys


def records(path):
    op = gzip.open if path.endswith(".gz") else open
    with op(path, "rt") as f:
        lines = []
        for line in f:
            if line.startswith("$$$$"):
                yield lines
                lines = []
            else:
                lines.append(line.rstrip("\n"))


def mol(lines):
    if len(lines) < 4 or "V3000" in lines[3]:
        return None
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    xyz = [tuple(float(lines[4 + i][k * 10:k * 10 + 10]) for k in range(3)) for i in range(na)]
    nbr = [[] for _ in range(na)]
    for j in range(nb):
        l = lines[4 + na + j]
        a, b = int(l[0:3]) - 1, int(l[3:6]) - 1
        nbr[a].append(b)
        nbr[b].append(a)
    return xyz, nbr


def sub(p, q):
    return (p[0] - q[0], p[1] - q[1], p[2] - q[2])


def cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def dot(u, v):
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]


def unit(v):
    n = math.sqrt(dot(v, v))
    return None if n == 0.0 else (v[0] / n, v[1] / n, v[2] / n)


def signs(a, b, c, d):
    n, m = unit(cross(sub(b, a), sub(c, a))), unit(cross(sub(c, b), sub(d, b)))
    if n is None or m is None:
        return None
    phi = math.acos(max(-1.0, min(1.0, dot(n, m))))
    nm, bc = cross(n, m), sub(c, b)
    bydot = dot(nm, bc) >= 0.0
    un, ub = unit(nm), unit(bc)
    bycomp = un is None or all(x * y >= 0.0 for x, y in zip(un, ub))
    return phi, bydot, bycomp


def main():
    total = differ = 0
    worst = 0.0
    for path in sys.argv[1:]:
        for rec in records(path):
            m = mol(rec)
            if m is None:
                continue
            xyz, nbr = m
            for b in range(len(xyz)):
                for c in nbr[b]:
                    if c < b:
                        continue
                    for a in nbr[b]:
                        for d in nbr[c]:
                            if a == c or d == b or a == d:
                                continue
                            s = signs(xyz[a], xyz[b], xyz[c], xyz[d])
                            if s is None:
                                continue
                            total += 1
                            if s[1] != s[2]:
                                differ += 1
                                worst = max(worst, min(s[0], math.pi - s[0]))
    print("%d torsions, signs differ on %d, largest distance of those from 0 or 180: %.3g degrees"
          % (total, differ, math.degrees(worst)))


if __name__ == "__main__":
    main()
