#!/usr/bin/env python3
"""The ring-template table: its rows and model rings (tools/ringtmpl_rows.txt),
its text form data/rings.ctx and the C++ table data/ringtmpl.cpp generated
from it, and the checks of every row.

  python3 tools/ringtmpl.py cpp     writes data/ringtmpl.cpp from data/rings.ctx
  python3 tools/ringtmpl.py check   checks data/rings.ctx row by row (below)

tools/ringtmpl_derive.py derives the torsions that the rows file does not give
and writes data/rings.ctx. The test tests/rings/templates_test.cpp reads
data/rings.ctx with the engine's own reader and compares it with the compiled
table.

The check, for every row: its model ring has as many trigonal or linear atoms
as the gamma fingerprint counts (4 per ring atom, one less for each of them);
the torsions of its fixed bonds are within 5 degrees of 0 (cis) or at least
150 in size (trans); a starred row is a distortion of its twin (no torsion
changes sign beyond 15 degrees, none moves more than 60); and the ring
closes under the closure of the ring-skeleton builder from the bond lengths
and angles the builder starts from (tools/ringtmpl_stdval.txt): the chain
built twice around the ring from the template torsions, with angles and
torsions corrected pass by pass, comes back to its start within 0.01
Angstrom in at most 20 passes, bends no angle by more than 15 degrees and
brings no two ring atoms three or more bonds apart closer than 2.2 Angstrom.
tests/rings/templatedata_test.cpp builds every row in the engine and checks
the same."""
import math
import os
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS = os.path.join(TOP, "tools", "ringtmpl_rows.txt")
CTX = os.path.join(TOP, "data", "rings.ctx")
CPP = os.path.join(TOP, "data", "ringtmpl.cpp")
VERSION = "3.0 Mar. 18, 2001"
MAXID = 24
DEG = 0.0174532925199433


class Model:
    """A model ring: carbon atoms 0..n-1 in ring order, bond k joining atoms
    k and k+1 and carrying torsion k.

    db=K:C,...     ring double bonds, C c (cis) or t (trans)
    conj=K:C,...   fixed single bonds between trigonal atoms
    exo=A,...      atoms with an exocyclic =O
    allene=A,...   central atoms of C=C=C (both bonds fixed at 0)
    triple=K,...   triple bonds (fixed at 0)
    arom           every ring bond aromatic
    het=A:E,...    ring atoms of element E
    trans=T        the trans bonds held between T and 180 degrees while the
                   conformers are minimised, not at 180"""

    def __init__(self, name, size, fields):
        self.name, self.n = name, size
        self.db, self.conj, self.het = {}, {}, {}
        self.exo, self.allene, self.triple = [], [], []
        self.arom = False
        self.translo = None
        for f in fields:
            key, _, val = f.partition("=")
            if key == "arom":
                self.arom = True
            elif key == "trans":
                self.translo = float(val)
            elif key in ("db", "conj", "het"):
                for item in val.split(","):
                    k, c = item.split(":")
                    getattr(self, key)[int(k)] = c
            elif key in ("exo", "allene", "triple"):
                getattr(self, key).extend(int(x) for x in val.split(","))
            else:
                raise ValueError("model %s: unknown field %s" % (name, f))

    def fixed(self):
        """Fixed bonds with their torsion: 0 for cis, 180 for trans."""
        n = self.n
        if self.arom:
            return {k: 0.0 for k in range(n)}
        fx = {k: (0.0 if c == "c" else 180.0) for k, c in list(self.db.items()) + list(self.conj.items())}
        for a in self.allene:
            fx[(a - 1) % n] = fx[a] = 0.0
        for k in self.triple:
            fx[k] = 0.0
        return fx

    def hybrid(self):
        """Per ring atom 3 (tetrahedral), 2 (trigonal) or 1 (linear)."""
        n = self.n
        h = [3] * n
        if self.arom:
            return [2] * n
        for k in list(self.db) + list(self.conj):
            h[k] = h[(k + 1) % n] = 2
        for a in self.exo:
            h[a] = 2
        for a in self.allene:
            h[(a - 1) % n] = h[(a + 1) % n] = 2
        for a in self.allene:
            h[a] = 1
        for k in self.triple:
            h[k] = h[(k + 1) % n] = 1
        return h


class Row:
    def __init__(self, num, size, energy, gamma, ident, model, recipe, ta, origin):
        self.num, self.size, self.energy, self.gamma = num, size, energy, gamma
        self.ident, self.model, self.recipe = ident, model, recipe
        self.ta, self.origin = ta, origin

    def stars(self):
        return len(self.ident) - len(self.ident.lstrip("*"))


def readrows():
    """The models and rows of tools/ringtmpl_rows.txt; a row's ta is None
    where the torsions are not given."""
    models, rows = {}, []
    with open(ROWS) as f:
        for line in f:
            w = line.split()
            if not w or w[0].startswith("#"):
                continue
            if w[0] == "model":
                models[w[1]] = Model(w[1], int(w[2]), w[3:])
                continue
            num, size, energy, gamma = (int(x) for x in w[:4])
            given = w.index("=") if "=" in w else None
            ta = [int(x) for x in w[given + 1:]] if given is not None else None
            recipe = w[6:given] if given is not None else w[6:]
            assert ta is None or len(ta) == size, line
            assert num == len(rows) + 1 and w[5] in models and models[w[5]].n == size, line
            rows.append(Row(num, size, energy, gamma, w[4], w[5], recipe, ta, 2 if "mended" in recipe else 0))
    return models, rows


CTXHEAD = """\
Ring templates: torsion patterns of rings of 3 to 9 atoms. Each template is
its torsions (degrees, in ring order from the bond between ring atoms 1 and 2),
then its energy, its gamma (hybridisation fingerprint), the row number, where
the torsions come from (0 given, 1 derived by tools/ringtmpl_derive.py, 2 given
but mended to close, see tools/ringtmpl_rows.txt) and its identifier. The
built-in table data/ringtmpl.cpp is generated from this file.
Read with the hidden option rcfg, from the working directory or the program's
directory.
"""


def writectx(rows, note=""):
    """Blocks of consecutive rows of one size, in table order."""
    out = [CTXHEAD, note, " /VERSION\n", VERSION + "\n"]
    i = 0
    while i < len(rows):
        j = i
        while j < len(rows) and rows[j].size == rows[i].size:
            j += 1
        out.append(" /TEMPLATE\n%d %d\n" % (rows[i].size, j - i))
        for r in rows[i:j]:
            tors = "".join("%5d" % t for t in r.ta)
            out.append("%s   %4d %3d %3d %d %s\n" % (tors, r.energy, r.gamma, r.num, r.origin, r.ident))
        i = j
    with open(CTX, "w") as f:
        f.write("".join(out))


def readctx():
    """The templates of data/rings.ctx in file order (one template a line,
    as writectx writes them)."""
    rows = []
    with open(CTX) as f:
        lines = f.read().split("\n")
    k = 0
    while k < len(lines):
        if " /TEMPLATE" in lines[k]:
            size, count = (int(x) for x in lines[k + 1].split())
            for line in lines[k + 2:k + 2 + count]:
                w = line.split()
                ta = [int(x) for x in w[:size]]
                energy, gamma, num, origin = (int(x) for x in w[size:size + 4])
                rows.append(Row(num, size, energy, gamma, w[size + 4], None, None, ta, origin))
            k += 2 + count
        else:
            k += 1
    return rows


def writecpp(rows):
    out = ["// Generated by tools/ringtmpl.py from data/rings.ctx; do not edit.",
           '#include "data/ringtmpl.h"', "", "namespace hx {", "",
           "const tmpldef deftmpl[] = {"]
    for r in rows:
        assert len(r.ident) <= MAXID and '"' not in r.ident and "\\" not in r.ident, r.ident
        ta = ", ".join(str(t) for t in r.ta + [0] * (9 - r.size))
        out.append('    {%d, {%s}, %d, %d, "%s"},  // %d' % (r.size, ta, r.energy, r.gamma, r.ident, r.num))
    out += ["    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, nullptr},", "};", "", "}  // namespace hx", ""]
    with open(CPP, "w") as f:
        f.write("\n".join(out))


# Symmetry of torsion patterns ---------------------------------------------

def images(t, fixed=None):
    """The rotations, reversals and negations of a torsion sequence; with
    fixed ({bond: torsion}) only those that keep every fixed bond on a fixed
    bond of the same torsion."""
    n = len(t)
    out = []
    for s in (1, -1):
        for rev in (False, True):
            for r in range(n):
                idx = [((r - k - 1) if rev else (k + r)) % n for k in range(n)]
                if fixed is None or all(idx[k] in fixed and fixed[idx[k]] == v for k, v in fixed.items()):
                    out.append([s * t[i] for i in idx])
    return out


def wrapdeg(a):
    return (a + 180.0) % 360.0 - 180.0


def rndhalf(x):
    """Rounding with halves upwards, as the engine rounds."""
    return math.floor(x + 0.5)


def distortion(star, twin, fixed=None):
    """Largest torsion change from the image of twin that star is nearest to,
    when no torsion changes sign beyond 15 degrees; None otherwise."""
    best = None
    for v in images(twin, fixed):
        if any(a * b < 0 and min(abs(a), abs(b)) > 15 for a, b in zip(star, v)):
            continue
        d = max(abs(wrapdeg(a - b)) for a, b in zip(star, v))
        best = d if best is None else min(best, d)
    return best


def twinof(rows, r):
    """The twin by the loader's rule: the first row of the same size named
    with one star less, of the same gamma where there is one."""
    if r.stars() == 0:
        return None
    same = [u for u in rows if u.size == r.size and u.ident == r.ident[1:]]
    return next((u for u in same if u.gamma == r.gamma), same[0] if same else None)


# Ring closure with standard values ----------------------------------------

STDVAL = os.path.join(TOP, "tools", "ringtmpl_stdval.txt")
_stdval = {}


def standard(model):
    """Bond lengths BL[i] (atoms i, i+1) and angles BA[i] (at atom i, radians)
    that the ring builder starts from on the model ring, as
    tools/ringtmpl_stdval.txt holds them (a test keeps the file true)."""
    if not _stdval:
        with open(STDVAL) as f:
            for line in f:
                w = line.split()
                if w and not w[0].startswith("#"):
                    _stdval[w[0]] = [float(x) for x in w[1:]]
    v, n = _stdval[model.name], model.n
    return v[:n], [x * DEG for x in v[n:]]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def norm(a):
    return math.sqrt(dot(a, a))


def unit(a):
    return scale(a, 1.0 / norm(a))


def rotate(p, axis, ang):
    """Right-handed rotation of p about the direction axis through the origin."""
    u = unit(axis)
    c, s = math.cos(ang), math.sin(ang)
    return add(add(scale(p, c), scale(cross(u, p), s)), scale(u, dot(u, p) * (1 - c)))


def plcatom3(q, p, b, length, ang, tor):
    """The point at distance length from b with the angle out-b-p = ang and
    the torsion out-b-p-q = tor; None when q, p and b are collinear."""
    d = unit(sub(p, b))
    w = sub(q, p)
    w = sub(w, scale(d, dot(w, d)))
    if norm(w) < 1e-12:
        return None
    w = unit(w)
    v = cross(d, w)
    # in the frame d, w, v: the direction at angle ang from d, rotated by tor
    # from the side of q about the axis b->p, signed as a torsion is
    # (positive for a clockwise turn seen along out-side to far side)
    x = scale(d, math.cos(ang))
    y = scale(w, math.sin(ang) * math.cos(tor))
    z = scale(v, -math.sin(ang) * math.sin(tor))
    return add(b, scale(add(add(x, y), z), length))


def torang(a, b, c, d):
    b1, b2, b3 = sub(b, a), sub(c, b), sub(d, c)
    return math.atan2(norm(b2) * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3)))


def asinc(x):
    if x > 0.999999999999:
        return math.pi / 2
    if x < -0.999999999999:
        return -math.pi / 2
    return math.asin(x)


def sgntor(u, v, a, b):
    ap, bp = sub(a, v), sub(b, v)
    ap = sub(ap, scale(u, dot(ap, u)))
    bp = sub(bp, scale(u, dot(bp, u)))
    x = cross(ap, bp)
    s = norm(x) / (norm(ap) * norm(bp))
    m = asinc(s)
    return -m if dot(u, x) >= 0 else m


def closchain(n, bl, ba, ta):
    """Points P(1)..P(2n+1) (index 0 unused) and the closure error."""
    p = [None] * (2 * n + 2)
    p[1] = [0.0, 0.0, 0.0]
    p[2] = [0.0, bl[0], 0.0]
    p[3] = [0.0, bl[0] - bl[1] * math.cos(ba[1]), bl[1] * math.sin(ba[1])]
    axis = [0.2, 0.4, 0.7]
    p[2] = rotate(p[2], axis, DEG)
    p[3] = rotate(p[3], axis, DEG)
    for g in range(3, 2 * n + 1):
        l = (g - 1) % n
        p[g + 1] = plcatom3(p[g - 2], p[g - 1], p[g], bl[l], ba[l], ta[(l - 1) % n])
        if p[g + 1] is None:
            return p, -999.999
    err = math.sqrt(sum(dot(sub(p[k], p[k + n]), sub(p[k], p[k + n])) for k in range(1, n + 1)) / n)
    return p, err


def cap(x, lim):
    return max(-lim, min(lim, x))


def ringclos(n, bl, ba, ta):
    """The closure of one ring with every angle and torsion free; returns
    (error, passes, ba, ta) with the corrected angles and torsions."""
    closfac, best = 1.0, 100000.0
    h, m = n / 2.0, n // 2
    bestcopy = (list(ba), list(ta))
    result = best
    for npass in range(1, 21):
        copy = (list(ba), list(ta))
        p, err = closchain(n, bl, ba, ta)
        if err > 0:
            for e in range(m + 1, m + n + 1):
                i = e % n
                u = unit(cross(sub(p[e], p[e + 1]), sub(p[e + 2], p[e + 1])))
                k = e + 1 - m
                delta = cap(sgntor(u, p[e + 1], p[k], p[k + n]), 0.1221730476396031 / h)
                if n % 2:
                    delta = (delta + cap(sgntor(u, p[e + 1], p[k - 1], p[k - 1 + n]), 0.1221730476396031 / h)) / 2
                ba[i] += closfac * delta
            for e in range(m, m + n):
                i = e % n
                u = unit(sub(p[e + 2], p[e + 1]))
                k = e + 1 - m
                delta = cap(sgntor(u, p[e + 1], p[k], p[k + n]), 0.26179938779914946 / h)
                if n % 2 == 0:
                    delta = (delta + cap(sgntor(u, p[e + 1], p[k + 1], p[k + 1 + n]), 0.26179938779914946 / h)) / 2
                ta[i] += closfac * delta
        if err < 0.01:
            return err, npass, ba, ta
        if err > best:
            ba[:], ta[:] = list(bestcopy[0]), list(bestcopy[1])
            closfac /= 2
            result = best
        else:
            best = err
            bestcopy = copy
            result = err
    return result, 20, ba, ta


ANGLEDEV = 15.0  # largest change of a ring angle by the closure (degrees)
MINDIST = 2.2    # least distance of ring atoms three or more bonds apart (Angstrom)


def closure(model, t):
    """Closure of a template on its model ring: the error, the passes, the
    largest torsion and angle changes (degrees) and the least distance of
    two ring atoms three or more bonds apart in the closed ring."""
    n = model.n
    bl, ba = standard(model)
    if n > 5 and sum(abs(x) for x in t) < 10:
        # nearly flat rings are built as regular polygons
        ba = [(180.0 - 360.0 / n) * DEG] * n
    ta = [x * DEG for x in t]
    err, passes, ba2, ta2 = ringclos(n, bl, list(ba), list(ta))
    moved = max(abs(wrapdeg((a - b) / DEG)) for a, b in zip(ta2, ta))
    bent = max(abs(a - b) / DEG for a, b in zip(ba2, ba))
    p, _ = closchain(n, bl, ba2, ta2)
    near = min([norm(sub(p[1 + i], p[1 + j])) for i in range(n) for j in range(i + 3, n)
                if j - i <= n - 3] or [9.99])
    return err, passes, moved, bent, near


def faults(model, t):
    """What keeps the torsions t from building the model ring from standard
    values: no closure within the pass limit, an angle bent by more than
    ANGLEDEV, ring atoms closer than MINDIST; empty when none."""
    err, passes, moved, bent, near = closure(model, t)
    if not 0 <= err < 0.01:
        return ["does not close: error %.3f after %d passes" % (err, passes)]
    out = []
    if bent > ANGLEDEV:
        out.append("an angle bent by %.1f degrees" % bent)
    if near < MINDIST:
        out.append("ring atoms %.2f Angstrom apart" % near)
    return out


def fixedok(model, t):
    """The fixed bonds within 5 degrees of 0 (cis) or at least 150 (trans)."""
    return all(abs(t[k]) <= 5 if v == 0 else abs(wrapdeg(t[k])) >= 150 for k, v in model.fixed().items())


def polish(model, t, keep=(), rounds=40):
    """Whole-degree torsions near t that close from standard values in as
    few passes as may be: one degree up or down at one free bond at a time,
    the step that helps most, while one helps. Cis bonds and the bonds keep
    stay; trans bonds stay at 150 or more."""
    fixed = model.fixed()

    def score(u):
        err, passes, _, bent, near = closure(model, u)
        closed = 0 <= err < 0.01
        return (0 if closed else 1, (passes if closed else err) + 10 * max(0.0, bent - ANGLEDEV + 1) +
                10 * max(0.0, MINDIST + 0.1 - near))

    cur, best = list(t), score(t)
    for _ in range(rounds):
        if best[0] == 0 and best[1] <= 3:
            break
        step = None
        for k in range(model.n):
            if k in keep or fixed.get(k) == 0:
                continue
            for d in (-1, 1):
                u = list(cur)
                u[k] += d
                if k in fixed and abs(wrapdeg(u[k])) < 152:
                    continue
                sc = score(u)
                if step is None or sc < step[0]:
                    step = (sc, u)
        if step is None or step[0] >= best:
            break
        best, cur = step
    return cur


def closeup(model, t, keep=(), rounds=30):
    """Whole-degree torsions near t that close under the ring closure from
    standard values within its pass limit: t replaced, round by round, by the
    torsions the closure ends with, the fixed bonds and the bonds keep kept
    at their values."""
    n = model.n
    bl, ba = standard(model)
    fixed = model.fixed()
    cur = list(t)
    for _ in range(rounds):
        err, passes, _, ta2 = ringclos(n, bl, list(ba), [x * DEG for x in cur])
        if 0 <= err < 0.01:
            return cur
        new = [int(rndhalf(wrapdeg(x / DEG))) for x in ta2]
        for k in range(n):
            if k in keep or k in fixed:
                new[k] = cur[k]
        cur = new
    return cur


def check():
    models, rows = readrows()
    table = readctx()
    bad = []
    if [(r.num, r.size, r.energy, r.gamma, r.ident) for r in table] != \
       [(r.num, r.size, r.energy, r.gamma, r.ident) for r in rows]:
        sys.exit("data/rings.ctx does not hold the rows of tools/ringtmpl_rows.txt in order")
    closed = []
    for r, t in zip(rows, table):
        model = models[r.model]
        fixed = model.fixed()
        notes = []
        if r.ta is not None and (t.ta != r.ta or t.origin != r.origin):
            notes.append("differs from the given torsions")
        if r.ta is None and t.origin != 1:
            notes.append("not marked derived")
        nsp2 = sum(1 for x in model.hybrid() if x < 3)
        if nsp2 != 4 * r.size - r.gamma:
            notes.append("gamma %d but %d trigonal or linear atoms" % (r.gamma, nsp2))
        for k, v in fixed.items():
            if (v == 0 and abs(t.ta[k]) > 5) or (v == 180 and abs(t.ta[k]) < 150):
                notes.append("fixed bond %d at %d" % (k + 1, t.ta[k]))
        tw = twinof(rows, r)
        if r.stars() and tw is None:
            notes.append("no twin")
        elif tw is not None:
            d = distortion(t.ta, table[tw.num - 1].ta, fixed)
            if d is None or d > 60:
                notes.append("not a distortion of row %d" % tw.num)
        err, passes, moved, bent, near = closure(model, t.ta)
        if 0 <= err < 0.01:
            closed.append(r.num)
        notes += faults(model, t.ta)
        status = ("given", "derived", "mended")[t.origin]
        print("%3d %d %-24s %-7s %-10s err %7.4f passes %2d torsion %5.1f angle %4.1f near %4.2f  %s" %
              (r.num, r.size, r.ident, status, r.model, err, passes, moved, bent, near, "; ".join(notes)))
        if notes:
            bad.append(r.num)
    print("%d of %d rows close; rows failing a check: %s" %
          (len(closed), len(rows), " ".join(str(x) for x in bad) or "none"))
    return 1 if bad else 0


def main():
    cmd = sys.argv[1] if len(sys.argv) > 1 else ""
    if cmd == "cpp":
        writecpp(readctx())
    elif cmd == "check":
        sys.exit(check())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
