#!/usr/bin/env python3
"""Builds rdkit_sample.sdf: 200 records of the PubChem file mols.1000.sdf
(every record with charges or wedges, then the smallest others), with the
data items cut down to the compound id, and isotopes put into some records
(the source has none): a 13C through the mass-difference column in ten,
a deuterium through an "M  ISO" line in five more.

    /usr/bin/python3 tests/formats/data/make_rdkit_sample.py [../shared/bench/mols.1000.sdf.gz] > tests/formats/data/rdkit_sample.sdf

Run from the top of the repository; the file in brackets is the default.
"""
import gzip
import os
import sys


# The input: the first argument, else the shared file beside the repository.
def source():
    here = os.path.dirname(os.path.abspath(__file__))
    return sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../../../shared/bench/mols.1000.sdf.gz')


def blocks(text):
    return [r for r in text.split('$$$$\n') if r.strip()]


def counts(lines):
    return int(lines[3][0:3]), int(lines[3][3:6])


def has_wedge(lines):
    na, nb = counts(lines)
    return any(l[9:12].strip() in ('1', '6') for l in lines[4 + na:4 + na + nb])


def main():
    text = gzip.open(source(), 'rt').read()
    recs = [r.split('\n') for r in blocks(text)]
    special = [i for i, r in enumerate(recs) if has_wedge(r) or any(l.startswith('M  CHG') for l in r)]
    others = sorted((i for i in range(len(recs)) if i not in special), key=lambda i: (len(recs[i]), i))
    chosen = sorted(special + others[:200 - len(special)])
    out = []
    iso = 0
    for i in chosen:
        lines = recs[i]
        end = lines.index('M  END')
        mol = lines[:end + 1]
        na, _ = counts(mol)
        if i in others:
            if iso < 10:
                k = next(k for k in range(4, 4 + na) if mol[k][31:34] == 'C  ')
                mol[k] = mol[k][:34] + ' 1' + mol[k][36:]
            elif iso < 15:
                h = next((k for k in range(4, 4 + na) if mol[k][31:34] == 'H  '), None)
                if h is not None:
                    mol.insert(end, 'M  ISO  1 %3d   2' % (h - 3))
            iso += 1
        cid = lines.index('> <PUBCHEM_COMPOUND_CID>')
        out.append('\n'.join(mol + lines[cid:cid + 3]) + '\n$$$$\n')
    sys.stdout.write(''.join(out))


main()
