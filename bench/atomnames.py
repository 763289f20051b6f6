"""Counts the records whose PDB entry names an atom twice, and those whose
PDB names differ from the names that the XPLOR topology, MOL2 and Maestro
files of the same run give the same atoms.

    /usr/bin/python3 bench/atomnames.py HALVEX INPUT [OPTIONS...] [--formats top,mol2,mae]

INPUT may be gzipped; OPTIONS go to every run (for example -d wh, or
-i t=smiles -d wh). A SMILES input may be given as NAME.smi:multi to take
only its lines of several fragments ('.' in the SMILES).
"""
import gzip
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'modelformats'))
from name_check import compare, pdbentries  # noqa: E402


def main():
    args = sys.argv[1:]
    formats = ['top', 'mol2', 'mae']
    if '--formats' in args:
        k = args.index('--formats')
        formats = args[k + 1].split(',')
        del args[k:k + 2]
    halvex, path, opts = os.path.abspath(args[0]), args[1], args[2:]
    multi = path.endswith(':multi')
    if multi:
        path = path[:-len(':multi')]
    data = (gzip.open if path.endswith('.gz') else open)(path, 'rb').read()
    if multi:
        data = b''.join(l + b'\n' for l in data.split(b'\n') if l.split() and b'.' in l.split()[0])
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'in')
        open(src, 'wb').write(data)
        texts = {}
        for f in ['pdb'] + formats:
            out = os.path.join(d, 'm.' + f)
            subprocess.run([halvex] + opts + ['-o', 't=' + f, src, out], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, cwd=d)
            texts[f] = open(out).read() if os.path.exists(out) else ''
    pdbs = pdbentries(texts.pop('pdb'))
    problems, repeats, diffs = compare(pdbs, texts)
    for f in formats:
        if 0 in diffs[f]:
            print('%s holds another number of records; its first ones are compared in order' % f)
    differing = set().union(*diffs.values()) - {0}
    print('%d PDB entries' % len(pdbs))
    print('%d with a name twice in the residue' % len(repeats))
    for f in formats:
        print('%d named otherwise than in %s' % (len(diffs[f] - {0}), f))
    print('%d named otherwise than in any of %s' % (len(differing), ', '.join(formats)))
    print('%d of them without a name twice' % len(differing - repeats))


main()
