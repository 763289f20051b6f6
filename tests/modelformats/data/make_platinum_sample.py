"""Writes platinum_sample.sdf: 24 records of the Platinum ligand set (3D,
with hydrogens, as bound in crystal structures) spread evenly over the
first 300, in the order of the source.

    /usr/bin/python3 tests/modelformats/data/make_platinum_sample.py [../shared/bench/platinum.1000.sdf.gz] > tests/modelformats/data/platinum_sample.sdf

Run from the top of the repository; the file in brackets is the default.
"""
import gzip
import os
import sys

COUNT, SPAN = 24, 300


def source():
    here = os.path.dirname(os.path.abspath(__file__))
    return sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../../../shared/bench/platinum.1000.sdf.gz')


def main():
    recs = [r for r in gzip.open(source(), 'rt').read().split('$$$$\n') if r.strip()][:SPAN]
    step = len(recs) // COUNT
    sys.stdout.write(''.join(recs[i] + '$$$$\n' for i in range(0, step * COUNT, step)))


main()
