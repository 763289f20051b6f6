"""What the SD-set comparisons of bench/ share (standard library only): the
public sets of ../shared/bench, reading a (gzip'd) SD file into records, and
the command line "[-v] [halvex binary (default build/halvex)] [SD files...]".
"""
import gzip
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "bench"))


def sdtext(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        return f.read()


def sdrecords(text):
    recs = text.split("$$$$\n")
    return [r + "$$$$\n" for r in recs if r.strip()]


def main(compare, sets):
    """Runs compare(halvex, SD file, verbose) on the files of the command
    line, or on the named sets of ../shared/bench."""
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    hx = os.path.realpath(args[0]) if args else os.path.join(HERE, "..", "build", "halvex")
    files = args[1:] or [os.path.join(BENCH, s) for s in sets]
    for f in files:
        compare(hx, f, verbose)
