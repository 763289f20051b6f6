"""Writes mmff_sample.sdf: 50 records of the MMFF94 validation suite (3D,
with hydrogens): first one record for each element the suite holds, then
records with formal charges, then records spread evenly over the rest, in
the order of the source.

    /usr/bin/python3 tests/modelformats/data/make_mmff_sample.py [../shared/bench/MMFF94_dative.sdf.gz] > tests/modelformats/data/mmff_sample.sdf

Run from the top of the repository; the file in brackets is the default.
"""
import gzip
import os
import sys

COUNT = 50


def source():
    here = os.path.dirname(os.path.abspath(__file__))
    return sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../../../shared/bench/MMFF94_dative.sdf.gz')


def elements(lines):
    n = int(lines[3][:3])
    return {lines[4 + i][31:34].strip() for i in range(n)}


def charged(lines):
    n = int(lines[3][:3])
    return any(l.startswith('M  CHG') for l in lines) or any(lines[4 + i][36:39].strip() not in ('', '0') for i in range(n))


def main():
    text = gzip.open(source(), 'rt').read()
    recs = [r for r in text.split('$$$$\n') if r.strip()]
    lines = [r.split('\n') for r in recs]
    chosen, seen = set(), set()
    for i, l in enumerate(lines):
        new = elements(l) - seen
        if new:
            chosen.add(i)
            seen |= new
    for i, l in enumerate(lines):
        if len(chosen) < COUNT // 2 and i not in chosen and charged(l):
            chosen.add(i)
    rest = [i for i in range(len(recs)) if i not in chosen]
    step = max(1, len(rest) // (COUNT - len(chosen)))
    for i in rest[::step]:
        if len(chosen) < COUNT:
            chosen.add(i)
    sys.stdout.write(''.join(recs[i] + '$$$$\n' for i in sorted(chosen)))


main()
