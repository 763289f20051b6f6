#!/usr/bin/env python3
"""Counts the torsions of DYANA library residues that break a bond.

Reads the output of `halvex ... -o t=dyana` (a file or standard input). For a
torsion i-p-c-l with last moving atom e, the atoms that move are those with
tree numbers l to e; a bond from a moving atom to one that does not move,
other than to p or c, must be a cut bond with its link line, or turning the
torsion breaks it.

    zcat ../shared/bench/mols.1000.sdf.gz | halvex -i t=sdf -d wh -o t=dyana \
        | python3 bench/dyanacheck.py [-v]

Prints: residues, torsions, residues with a torsion that breaks a bond, and
such torsions; with -v one line per such torsion.
"""
import sys


def residues(lines):
    """Yields (compound name, torsions, atoms, links) per main residue."""
    links, name, nres = set(), "", 0
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("          compound name "):
            name = line[len("          compound name "):]
        elif line.startswith("link "):
            w = line.split()
            links.add(frozenset((w[1], w[3])))
        elif line.startswith("RESIDUE   "):
            nres += 1
            if nres % 2 == 1:  # the linker residue in front of each residue
                k += 1
                continue
            ntors = int(line[15:20])
            tors = []
            k += 1
            # Torsion lines hold numbers only, atom lines coordinates.
            while k < len(lines) and lines[k].strip() and "." not in lines[k]:
                f = lines[k]
                tors.append([int(f[30 + 5 * j:35 + 5 * j]) for j in range(5)])
                k += 1
            if len(tors) != ntors:
                print("%s: the residue line counts %d torsions, %d follow" % (name, ntors, len(tors)))
            atoms = {}
            while k < len(lines) and lines[k].strip():
                f = lines[k]
                num = int(f[0:4])
                aname = f[5:10].strip()
                nbs = [int(f[60 + 5 * j:65 + 5 * j]) for j in range(4)]
                atoms[num] = (aname, [n for n in nbs if n > 0])
                k += 1
            yield name, tors, atoms, links
            links = set()
            continue
        k += 1


def broken(tors, atoms, links):
    """The torsions (index, reason) that break a bond."""
    bonds = {}
    for num, (_, nbs) in atoms.items():
        for n in nbs:
            bonds.setdefault(num, set()).add(n)
            bonds.setdefault(n, set()).add(num)
    out = []
    for k, (i, p, c, l, e) in enumerate(tors):
        for a in range(l, e + 1):
            for b in sorted(bonds.get(a, ())):
                if l <= b <= e or b in (p, c):
                    continue
                pair = frozenset((atoms[a][0], atoms[b][0]))
                if pair not in links:
                    out.append((k + 1, "%d-%d-%d-%d breaks %s-%s" % (i, p, c, l, atoms[a][0], atoms[b][0])))
                    break
            else:
                continue
            break
    return out


def main():
    verbose = "-v" in sys.argv[1:]
    files = [a for a in sys.argv[1:] if a != "-v"]
    text = open(files[0]).read() if files else sys.stdin.read()
    nres = ntors = bres = btors = 0
    for name, tors, atoms, links in residues(text.split("\n")):
        nres += 1
        ntors += len(tors)
        bad = broken(tors, atoms, links)
        if bad:
            bres += 1
            btors += len(bad)
            if verbose:
                for k, why in bad:
                    print("%s: torsion %d %s" % (name, k, why))
    print("residues %d torsions %d residues-breaking %d torsions-breaking %d" % (nres, ntors, bres, btors))


if __name__ == "__main__":
    main()
