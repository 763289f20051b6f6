#!/usr/bin/env python3
"""Derives the torsions of the ring templates that tools/ringtmpl_rows.txt does
not give, from MMFF94 conformers of model rings, and writes data/rings.ctx.

  /usr/bin/python3 tools/ringtmpl_derive.py            derive all rows, write data/rings.ctx
  /usr/bin/python3 tools/ringtmpl_derive.py show NAME  the conformers of one model ring

Needs RDKit. Every model ring (carbon atoms in ring order, with the double
bonds, trigonal and linear atoms its row's name and gamma imply) is embedded
with ETKDG (fixed seed) and minimised with MMFF94, the torsions of its fixed
bonds held at 0 (cis) or 180 (trans). A row takes, by its recipe in the rows
file:

  (nothing)   the next conformer of its model in order of MMFF94 energy that
              no earlier row of the model took: the numbered and named
              conformers of one ring are listed in order of their energy;
  sym=G       the lowest conformer with the symmetry G (below), found by
              minimising the energy over the torsion patterns of that
              symmetry: the named shapes that are saddle points, not minima,
              of the force field (boats, symmetric chairs, tubs);
  sign=S      with either: only conformers whose torsions, in some image
              under the ring's symmetry, have the signs S (+, -, 0 for
              |t| < 15, . any);
  nth=K       the K-th such conformer instead of the first;
  set=T,...   the conformer with these torsions, for a shape that no
              minimum of the model ring closes;
  not=N       not one within 20 degrees of row N (taken before this row);
  unlike=M    the lowest conformer of model M that differs from every row of
              the same size and gamma by more than 20 degrees somewhere, or
              where none does, the one that differs most from its nearest row.

Symmetry words, joined by "+": m@bK, m@aK a mirror through bond K or atom K;
c@bK, c@aK a two-fold axis through bond K or atom K; rK a rotation by K
places; sK a rotation by K places with the signs changed.

A starred row distorts its twin (the row with one star less): the twin's
geometry relaxed with one ring torsion held, in turn, 30 degrees flatter, at
0 and 30 degrees steeper than in the twin (15 degrees where those give too
few distortions, and where even those slide back along a pseudorotation,
the twin moved a third, half and two thirds of the way to the other rows of
its model ring with every torsion held; then the 15-degree distortions
that differ from the rows by half as much as rows otherwise must; last, the
minima of the model ring that are distortions of the twin, nearest first,
and all 30- and 15-degree distortions that differ by 5 degrees); a row with two stars holds its
twin's torsion and one more. Distortions that change the sign of a torsion
beyond 15 degrees, move one more than 60 degrees or cost more than 12
kcal/mol are not taken; the others are taken in turns of the three kinds,
each kind cheapest first, skipping repeats of a row already made.

Each derived row is then closed from the bond lengths and angles that the
ring builder starts from on its model ring (tools/ringtmpl_stdval.txt, which
a test keeps equal to the engine's): its torsions replaced by those that the
ring closure of the skeleton builder ends with, rounded, until they close
within its pass limit (the MMFF94 geometry has its own lengths and angles,
so its torsions alone need not close with the standard ones). Where that
fails a check of tools/ringtmpl.py (no closure in the pass limit, an angle
bent by more than 15 degrees, ring atoms closer than 2.2 Angstrom; for a
starred row, no longer a distortion of its closed twin), the nearest whole
degrees that close in fewer passes are searched one degree at a time; where
that fails too, least-squares fits of the row's torsions to a ring closed
with little bending and no near atoms, each followed by the same search,
the fit that weighs the torsions' changes most first. A starred row
that closes in none of these ways takes the next distortion of its twin.

The torsions of an allene's two bonds and of a triple bond, undefined at
a linear atom, are written as 0."""
import os
import sys

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem import AllChem
from rdkit.Chem import rdForceFieldHelpers as FFH
from rdkit.Chem import rdMolTransforms as T
from rdkit.Geometry import Point3D

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ringtmpl as R  # noqa: E402

RDLogger.DisableLog("rdApp.*")
SEED = 2677      # ETKDG seed
NCONF = {7: 300, 8: 300, 9: 1000}  # embeddings per model ring, by size
KCONS = 1000.0   # force constant of the torsion restraints (kcal/mol/degree^2 scale of RDKit)
TOL = 15.0       # conformers closer than this (degrees, every torsion) are one
EMAX = 25.0      # conformers above the lowest by more are not kept (kcal/mol)
DMAX = 12.0      # largest cost of a distortion (kcal/mol)
FITWT = (1.0, 0.5, 0.22)  # weights of a torsion's change against an angle's in the closing fits, in turn
FITNEAR = 2.45   # least distance of ring atoms three bonds apart in the closing fit (Angstrom)
FITBEND = 13.0   # largest change of an angle in the closing fit (degrees)


def quad(n, k):
    return ((k - 1) % n, k, (k + 1) % n, (k + 2) % n)


def undefined(model):
    """Bonds whose torsion is written as 0: an allene's two bonds, triple bonds."""
    n = model.n
    out = set(model.triple)
    for a in model.allene:
        out.update(((a - 1) % n, a))
    return out


def build(model):
    n = model.n
    m = Chem.RWMol()
    for i in range(n):
        m.AddAtom(Chem.Atom(model.het.get(i, "C")))
    for k in range(n):
        bt = Chem.BondType.SINGLE
        if k in model.db or k in undefined(model) - set(model.triple):
            bt = Chem.BondType.DOUBLE
        if k in model.triple:
            bt = Chem.BondType.TRIPLE
        m.AddBond(k, (k + 1) % n, bt)
    for a in model.exo:
        j = m.AddAtom(Chem.Atom(8))
        m.AddBond(a, j, Chem.BondType.DOUBLE)
    mol = m.GetMol()
    Chem.SanitizeMol(mol)
    for k, c in model.db.items():
        b = mol.GetBondBetweenAtoms(k, (k + 1) % n)
        b.SetStereoAtoms((k - 1) % n, (k + 2) % n)
        b.SetStereo(Chem.BondStereo.STEREOCIS if c == "c" else Chem.BondStereo.STEREOTRANS)
    return Chem.AddHs(mol)


class Conf:
    def __init__(self, e, t, pos, note=""):
        self.e, self.t, self.pos, self.note = e, t, pos, note
        self.count = 1


class Engine:
    """MMFF94 minimisation of one model ring with torsion restraints."""

    live = []

    def __init__(self, model):
        self.model, self.n = model, model.n
        self.mol = build(model)
        self.props = FFH.MMFFGetMoleculeProperties(self.mol)
        # Torsions held: the fixed bonds but those at linear atoms; trans
        # bonds of a model with trans=T within T..180 instead of at 180.
        self.fixed = {k: v for k, v in model.fixed().items() if k not in undefined(model)}
        self.loose = {}
        if model.translo is not None:
            self.loose = {k: (model.translo, 360.0 - model.translo) for k, v in self.fixed.items() if v == 180}
            self.fixed = {k: v for k, v in self.fixed.items() if k not in self.loose}
        self.sym = model.fixed()  # the bonds a symmetry image must keep
        self.work = Chem.Mol(self.mol)
        self.work.RemoveAllConformers()
        self.work.AddConformer(Chem.Conformer(self.mol.GetNumAtoms()), assignId=True)
        self.cache = {}
        Engine.live.append(self)

    def setpos(self, pos):
        conf = self.work.GetConformer(0)
        for i in range(self.work.GetNumAtoms()):
            conf.SetAtomPosition(i, Point3D(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]))

    def relax(self, pos, cons=None, its=20000, total=False, ranged=None):
        """Minimum from pos with the fixed bonds and cons {bond: degrees}
        held: (MMFF94 energy, restraint energy, positions, torsions), or with
        total only (energy with the restraints, positions)."""
        self.setpos(pos)
        ff = FFH.MMFFGetMoleculeForceField(self.work, self.props, confId=0)
        held = dict(self.fixed)
        held.update(cons or {})
        for k, v in held.items():
            ff.MMFFAddTorsionConstraint(*quad(self.n, k), False, v, v, KCONS)
        spans = dict(self.loose)
        spans.update(ranged or {})
        for k, (lo, hi) in spans.items():
            ff.MMFFAddTorsionConstraint(*quad(self.n, k), False, lo, hi, KCONS)
        ff.Minimize(maxIts=its)
        p = list(ff.Positions())
        etot = ff.CalcEnergy(p)
        if total:
            return etot, p
        self.setpos(p)
        e = FFH.MMFFGetMoleculeForceField(self.work, self.props, confId=0).CalcEnergy(p)
        conf = self.work.GetConformer(0)
        t = [T.GetDihedralDeg(conf, *quad(self.n, k)) for k in range(self.n)]
        return e, etot - e, p, t

    def embed(self, nconf=None):
        nconf = nconf or NCONF[self.n]
        if nconf in self.cache:
            return self.cache[nconf]
        mol = Chem.Mol(self.mol)
        ps = AllChem.ETKDGv3()
        ps.randomSeed = SEED
        ps.numThreads = 1
        cids = list(AllChem.EmbedMultipleConfs(mol, nconf, ps))
        if len(cids) < nconf // 2:
            # rings with a triple bond embed only from random coordinates
            ps.useRandomCoords = True
            cids = list(AllChem.EmbedMultipleConfs(mol, nconf, ps))
        out = []
        for cid in cids:
            c = mol.GetConformer(cid)
            out.append([x for i in range(mol.GetNumAtoms()) for x in c.GetAtomPosition(i)])
        self.cache[nconf] = out
        return out

    def images(self, t):
        return R.images(t, self.sym)

    def dist(self, a, b):
        """Largest torsion difference between a and the nearest image of b."""
        return min(max(abs(R.wrapdeg(x - y)) for x, y in zip(a, v)) for v in self.images(b))

    def add(self, confs, c):
        for f in confs:
            if self.dist(f.t, c.t) < TOL:
                f.count += 1
                if c.e < f.e:
                    f.e, f.t, f.pos = c.e, c.t, c.pos
                return
        confs.append(c)

    def minima(self):
        if "minima" not in self.cache:
            confs = []
            for pos in self.embed():
                e, ec, p, t = self.relax(pos)
                if ec < 0.5:
                    self.add(confs, Conf(e, t, p, "minimum"))
            confs.sort(key=lambda c: c.e)
            self.cache["minima"] = [c for c in confs if c.e - confs[0].e <= EMAX]
        return self.cache["minima"]

    def symmetric(self, gens, pattern=None):
        """Lowest points of the torsion patterns with the symmetry gens, from
        the embedded conformers and, given a sign pattern, from its images
        with torsions of 60 degrees."""
        key = "sym " + gens + " " + (pattern or "")
        if key in self.cache:
            return self.cache[key]
        n = self.n
        orbs, zeros = orbits(n, gens.split("+"))
        for o in orbs:
            vals = {self.sym[i] * s % 360 for i, s in o if i in self.sym}
            if vals and (len(vals) > 1 or not all(i in self.sym for i, _ in o)):
                sys.exit("symmetry %s does not fit model %s" % (gens, self.model.name))
        free = [o for o in orbs if not any(i in self.sym for i, _ in o)]

        def held(x):
            c = {i: 0.0 for i in zeros}
            for o in orbs:
                fx = [self.sym[i] * s for i, s in o if i in self.sym]
                for i, s in o:
                    if i not in self.sym:
                        c[i] = R.wrapdeg(s * (fx[0] if fx else x[free.index(o)]))
            return c

        seeds = []
        starts = [self.relax(pos)[2:] for pos in self.embed(60)]
        tries = [t0 for _, t0 in starts]
        if pattern:
            ideal = [{"+": 60.0, "-": -60.0}.get(c, 0.0) for c in pattern]
            tries = [v for v in self.images(ideal)] + tries
        for t0 in tries:
            x0 = [sum(s * t0[i] for i, s in o) / len(o) for o in free]
            if any(max([abs(R.wrapdeg(a - b)) for a, b in zip(x0, y)] or [0.0]) < TOL for y, _ in seeds):
                continue
            # the embedded conformer nearest to the seed's torsions
            h = held(x0)
            p0 = min(starts, key=lambda st: max(abs(R.wrapdeg(st[1][k] - v)) for k, v in h.items()))[0]
            seeds.append((x0, p0))
        confs = []
        for x0, p0 in seeds:
            best = {}

            def f(x):
                tot, p = self.relax(p0, held(x), its=2000, total=True)
                if not best or tot < best["tot"]:
                    best.update(tot=tot, x=list(x), p=p)
                return tot

            if free:
                nelder(f, x0)
            else:
                f([])
            e, ec, p, t = self.relax(best["p"], held(best["x"]))
            if ec < 1.0 and e - self.minima()[0].e <= EMAX:
                self.add(confs, Conf(e, t, p, "symmetry " + gens))
        confs.sort(key=lambda c: c.e)
        self.cache[key] = confs
        return confs


def orbits(n, gens):
    """Orbits of the torsions under the relations t_i = s t_j of the symmetry
    words gens, and the torsions they force to 0."""
    parent, sign = list(range(n)), [1] * n

    def find(i):
        if parent[i] == i:
            return i, 1
        r, s = find(parent[i])
        parent[i] = r
        sign[i] *= s
        return r, sign[i]

    clash = set()

    def relate(i, j, s):
        ri, si = find(i)
        rj, sj = find(j)
        if ri == rj:
            if si != s * sj:
                clash.add(ri)
            return
        parent[ri], sign[ri] = rj, s * sj * si

    for g in gens:
        kind, _, where = g.partition("@")
        if kind in ("m", "c"):
            s, k = (-1 if kind == "m" else 1), int(where[1:])
            for j in range(n):
                relate((k + j) % n, ((k - j) if where[0] == "b" else (k - 1 - j)) % n, s)
        else:
            s, p = (-1 if g[0] == "s" else 1), int(g[1:])
            for j in range(n):
                relate((j + p) % n, j, s)
    groups = {}
    for i in range(n):
        r, s = find(i)
        groups.setdefault(r, []).append((i, s))
    zeros = set()
    for r in clash:
        zeros.update(i for i, _ in groups[find(r)[0]])
    return [g for r, g in groups.items() if r not in {find(c)[0] for c in clash}], zeros


def nelder(f, x0, step=10.0, tol=0.5, maxit=300):
    """Nelder-Mead minimisation of f from x0."""
    d = len(x0)
    pts = [list(x0)] + [[x0[j] + (step if j == i else 0.0) for j in range(d)] for i in range(d)]
    vals = [f(p) for p in pts]
    for _ in range(maxit):
        order = sorted(range(d + 1), key=lambda i: vals[i])
        pts, vals = [pts[i] for i in order], [vals[i] for i in order]
        if max(abs(pts[i][j] - pts[0][j]) for i in range(1, d + 1) for j in range(d)) < tol:
            break
        c = [sum(p[j] for p in pts[:-1]) / d for j in range(d)]
        xr = [2 * c[j] - pts[-1][j] for j in range(d)]
        fr = f(xr)
        if fr < vals[0]:
            xe = [3 * c[j] - 2 * pts[-1][j] for j in range(d)]
            fe = f(xe)
            pts[-1], vals[-1] = (xe, fe) if fe < fr else (xr, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = xr, fr
        else:
            xc = [(c[j] + pts[-1][j]) / 2 for j in range(d)]
            fc = f(xc)
            if fc < vals[-1]:
                pts[-1], vals[-1] = xc, fc
            else:
                for i in range(1, d + 1):
                    pts[i] = [(pts[0][j] + pts[i][j]) / 2 for j in range(d)]
                    vals[i] = f(pts[i])
    return pts[0], vals[0]


def dale(n, sides):
    """Torsion ranges of a Dale conformation: the bonds next to a corner
    gauche (15 to 95 degrees), the others anti (95 to 180); the sign changes
    at every atom but the corners, which join two gauche bonds of one sign."""
    kinds = []
    for side in sides:
        kinds += ["g"] if side == 1 else ["g"] + ["a"] * (side - 2) + ["g"]
    assert len(kinds) == n and (n - len(sides)) % 2 == 0, sides
    # bond b starts side j when it follows a corner: the sign stays there
    starts, b = set(), 0
    for side in sides:
        starts.add(b)
        b += side
    out, sgn = {}, 1
    for k in range(n):
        if k > 0 and k not in starts:
            sgn = -sgn
        lo, hi = (15.0, 95.0) if kinds[k] == "g" else (95.0, 180.0)
        out[k] = (lo, hi) if sgn > 0 else (-hi, -lo)
    return out


def within(n, pattern):
    """Torsion ranges of a sign pattern: + 15 to 180, - -180 to -15, 0 -15
    to 15 degrees, . any."""
    span = {"+": (15.0, 180.0), "-": (-180.0, -15.0), "0": (-15.0, 15.0)}
    assert len(pattern) == n, pattern
    return {k: span[c] for k, c in enumerate(pattern) if c in span}


def restrained(eng, ranges, note):
    """The lowest conformer with its torsions in the ranges {bond: (lo, hi)}
    of some image of them, relaxed from every embedded conformer near it."""
    n = eng.n
    key = "restrained " + repr(sorted(ranges.items()))
    if key in eng.cache:
        return eng.cache[key]
    eng.cache[key] = found = restrained1(eng, ranges, note)
    return found


def restrained1(eng, ranges, note):
    n = eng.n
    images = []
    for s in (1, -1):
        for rev in (False, True):
            for r in range(n):
                rg = {((r - k - 1) if rev else (k + r)) % n: ((lo, hi) if s > 0 else (-hi, -lo))
                      for k, (lo, hi) in ranges.items()}
                # fixed bonds must keep their torsions
                if all(lo - 1 <= v <= hi + 1 or lo - 1 <= v - 360 <= hi + 1
                       for k, v in eng.sym.items() for lo, hi in [rg.get(k, (v, v))]):
                    images.append(rg)
    starts = [eng.relax(pos)[2:] for pos in eng.embed(60)]
    for slack in (30.0, 360.0):
        best = None
        for p0, t0 in starts:
            for rg in images:
                if not all(lo - slack <= t0[k] <= hi + slack for k, (lo, hi) in rg.items()):
                    continue
                e, ec, p, t = eng.relax(p0, ranged=rg)
                if ec < 0.5 and e - eng.minima()[0].e <= EMAX and (best is None or e < best.e):
                    best = Conf(e, t, p, note)
        if best is not None:
            return best
    return None


def signs(t, pattern):
    return all(p == "." or (p == "0" and abs(x) < 15) or (p == "+" and x >= 15) or (p == "-" and x <= -15)
               for x, p in zip(t, pattern))


def matches(eng, c, pattern):
    return pattern is None or any(signs(v, pattern) for v in eng.images(c.t))


def realise(eng, t):
    """A geometry of the model ring with the torsions t (an image of them
    nearest to an embedded conformer, which then stands in t's place)."""
    best = None
    for pos in eng.embed(60):
        _, _, p, t0 = eng.relax(pos)
        for v in eng.images(t):
            d = max(abs(R.wrapdeg(a - b)) for a, b in zip(v, t0))
            if best is None or d < best[0]:
                best = (d, p, v)
    _, p, v = best
    e, ec, p2, t2 = eng.relax(p, {k: float(x) for k, x in enumerate(v)})
    return Conf(e, v, p2, "given")


def steps(eng, conf, held, amp=30):
    """Distortions of conf: each free bond k held amp degrees flatter, at 0
    and amp degrees steeper (by kind), with the torsions held in held kept."""
    out = {1: [], 2: [], 3: []}
    for k in range(eng.n):
        if k in eng.sym or k in held:
            continue
        t = conf.t[k]
        sgn = 1 if t >= 0 else -1
        targets = {1: sgn * max(abs(t) - amp, 0), 2: 0.0, 3: sgn * min(abs(t) + amp, 175)}
        for kind, v in targets.items():
            if kind == 1 and abs(t) <= amp + 5:
                continue
            if kind == 2 and abs(t) < 15:
                continue
            cons = dict(held)
            cons[k] = v
            e, ec, p, tt = eng.relax(conf.pos, cons)
            if ec > 1.0 or e - conf.e > DMAX:
                continue
            d = R.distortion(tt, conf.t, eng.sym)
            if d is None or d > 60:
                continue
            c = Conf(e, tt, p, "distortion")
            c.held = cons
            out[kind].append(c)
    for kind in out:
        out[kind].sort(key=lambda c: c.e)
    return out


def between(eng, conf, others):
    """Points on the way from conf to each of the torsion patterns others
    (its image nearest to conf): every torsion held at a third, a half and
    two thirds of the way, for rings whose distortions all slide back onto a
    pseudorotation path."""
    out = {1: [], 2: [], 3: []}
    for u in others:
        v = min(eng.images(u), key=lambda w: max(abs(R.wrapdeg(a - b)) for a, b in zip(w, conf.t)))
        for kind, f in ((1, 1 / 3), (2, 1 / 2), (3, 2 / 3)):
            cons = {k: conf.t[k] + f * R.wrapdeg(v[k] - conf.t[k]) for k in range(eng.n) if k not in eng.sym}
            e, ec, p, tt = eng.relax(conf.pos, cons)
            d = R.distortion(tt, conf.t, eng.sym)
            if ec > 1.0 or e - conf.e > DMAX or d is None or d > 60:
                continue
            c = Conf(e, tt, p, "between")
            c.held = {}
            out[kind].append(c)
    for kind in out:
        out[kind].sort(key=lambda c: c.e)
    return out


def pick(eng, cands, count, taken, tol=TOL):
    """count distortions in turns of the kinds (flatter, 0, steeper), each
    cheapest first, none within tol of one of taken."""
    chosen = []
    order = [1, 2, 3]
    idx = {k: 0 for k in order}
    while len(chosen) < count and any(idx[k] < len(cands[k]) for k in order):
        for k in order:
            while idx[k] < len(cands[k]):
                c = cands[k][idx[k]]
                idx[k] += 1
                if all(eng.dist(c.t, u) >= tol for u in taken + [x.t for x in chosen]):
                    chosen.append(c)
                    break
            if len(chosen) == count:
                break
    return chosen


def output(eng, t, near=None):
    """The image of t that the table shows: fixed bonds in place; nearest to
    near when given, else the greatest in lexicographic order; whole degrees,
    undefined bonds 0."""
    ims = [[int(R.rndhalf(x)) for x in v] for v in eng.images(t)]
    if near is not None:
        v = min(ims, key=lambda v: (max(abs(a - b) for a, b in zip(v, near)), [-x for x in v]))
    else:
        v = max(ims)
    und = undefined(eng.model)
    return [0 if k in und else x for k, x in enumerate(v)]


def fit(model, t0, und, weight):
    """Torsions near t0 that close the model ring from standard lengths and
    angles with the least bending, no ring atoms near each other and no
    torsion of t0 beyond 15 degrees turned to the other sign: a least-squares
    fit (Levenberg-Marquardt) of the free torsions and of every angle's
    change, the chain built twice around the ring as the closure builds it.
    The torsions move continuously from t0: one may pass 180, not 0."""
    import numpy as np
    n = model.n
    bl, ba = R.standard(model)
    fixed = model.fixed()
    free = [k for k in range(n) if k not in und and fixed.get(k) != 0]
    t0 = [float(x) for x in t0]

    def tors(x):
        t = list(t0)
        for i, k in enumerate(free):
            t[k] = x[n + i]
        return t

    def resid(x):
        t = tors(x)
        p, _ = R.closchain(n, bl, [a + d * R.DEG for a, d in zip(ba, x[:n])], [v * R.DEG for v in t])
        r = list(x[:n]) + [weight * (t[k] - t0[k]) for k in free]
        for a in (1, 2, 3):
            r += [30.0 * (p[a][j] - p[a + n][j]) for j in range(3)]
        for i in range(n):
            for j in range(i + 3, min(n, i + n - 2)):
                r.append(60.0 * max(0.0, FITNEAR - R.norm(R.sub(p[1 + i], p[1 + j]))))
        r += [3.0 * max(0.0, abs(d) - FITBEND) for d in x[:n]]
        for k in free:
            if k in fixed:
                r.append(10.0 * max(0.0, 152.0 - abs(R.wrapdeg(t[k]))))
            elif abs(t0[k]) > 15:
                r.append(3.0 * max(0.0, 5.0 - (1 if t0[k] > 0 else -1) * t[k]))
        return np.array(r)

    x = np.array([0.0] * n + [t0[k] for k in free])
    r = resid(x)
    f, lam = r @ r, 1e-2
    for _ in range(300):
        jac = np.zeros((len(r), len(x)))
        for j in range(len(x)):
            xp = x.copy()
            xp[j] += 1e-4
            jac[:, j] = (resid(xp) - r) / 1e-4
        a, g = jac.T @ jac, jac.T @ r
        while lam <= 1e8:
            dx = -np.linalg.solve(a + lam * np.diag(np.diag(a) + 1e-9), g)
            rn = resid(x + dx)
            if rn @ rn < f:
                x, r, f, lam = x + dx, rn, rn @ rn, max(lam / 3, 1e-7)
                break
            lam *= 4
        if lam > 1e8 or np.max(np.abs(dx)) < 1e-5:
            break
    return [int(R.rndhalf(R.wrapdeg(v))) for v in tors(x)]


def close(model, t, twin=None):
    """The whole-degree torsions that build the model ring from standard
    values (R.faults finds nothing) for a row derived as t and, for a starred
    row, still distort its closed twin: the torsions the closure ends with
    (closeup); where those fail, the nearest whole degrees that close in few
    passes (polish); where those fail too, the fits of t, polished, the one
    that holds the torsions hardest first. None when all fail."""
    und = undefined(model)

    def good(u):
        if R.faults(model, u) or not R.fixedok(model, u):
            return False
        d = R.distortion(u, twin, model.fixed()) if twin is not None else 0
        return d is not None and d <= 60

    u = R.closeup(model, t, und)
    if good(u):
        return u
    u = R.polish(model, u, und)
    # the fit that keeps the torsions closest first
    for weight in FITWT:
        if good(u):
            return u
        u = R.polish(model, fit(model, t, und, weight), und)
    return u if good(u) else None


def derive(models, rows):
    engines = {}
    conf = {}     # row number -> its conformer, in its engine's numbering
    taken = {}    # model name -> conformers that rows took
    stars = {}    # (twin row, identifier) -> distortions still to hand out
    handed = {}   # (twin row, identifier) -> distortions handed out
    shut = {}     # row number -> its torsions closed from standard values

    def engine(name):
        if name not in engines:
            engines[name] = Engine(models[name])
            print("  model", name, file=sys.stderr)
        return engines[name]

    def take(eng, c, near=TOL):
        """Marks the minimum of the model that c stands for as taken."""
        mins = [m for m in eng.minima() if eng.dist(m.t, c.t) < near]
        taken.setdefault(eng.model.name, []).extend(mins[:1] if mins else [c])

    def unstarred(r, eng, opts):
        if "set" in opts:
            c = realise(eng, [int(x) for x in opts["set"].split(",")])
            c.stated = True
            return eng, c
        if "dale" in opts or "within" in opts:
            if "dale" in opts:
                c = restrained(eng, dale(eng.n, [int(x) for x in opts["dale"].split(",")]), "Dale " + opts["dale"])
            else:
                c = restrained(eng, within(eng.n, opts["within"]), "within " + opts["within"])
            if c is not None:
                take(eng, c)
            return eng, c
        if "unlike" in opts:
            eng = engine(opts["unlike"])
            same = [u.ta for u in rows if u.ta is not None and u.size == r.size and u.gamma == r.gamma]
            apart = [min(eng.dist(c.t, s) for s in same) for c in eng.minima()]
            cands = [c for c, d in zip(eng.minima(), apart) if d > 20]
            if not cands:
                cands = [max(zip(apart, eng.minima()), key=lambda x: x[0])[1]]
        elif "sym" in opts:
            cands = eng.symmetric(opts["sym"], opts.get("sign"))
        else:
            cands = [c for c in eng.minima() if all(c is not u for u in taken.get(eng.model.name, []))]
        cands = [c for c in cands if matches(eng, c, opts.get("sign"))]
        if "not" in opts:
            other = rows[int(opts["not"]) - 1].ta
            cands = [c for c in cands if eng.dist(c.t, other) > 20]
        nth = int(opts.get("nth", "1"))
        if len(cands) < nth:
            return eng, None
        c = cands[nth - 1]
        take(eng, c)
        return eng, c

    # Given rows first (they take their conformers), then rows with a
    # recipe, then the rows that take the next conformer, the rows that
    # compare with all others, and last the starred rows, whose twins are
    # done by then.
    def rank(r):
        if r.ta is not None:
            return 0
        if r.stars():
            return 4
        if any(w.startswith("unlike=") for w in r.recipe):
            return 3
        return 1 if r.recipe else 2

    order = sorted(rows, key=lambda r: (rank(r), r.num))
    for r in order:
        eng = engine(r.model)
        opts = dict(w.partition("=")[::2] for w in r.recipe)
        if r.ta is not None:
            shut[r.num] = r.ta
            if r.size >= 7:
                conf[r.num] = realise(eng, r.ta)
                take(eng, conf[r.num])
            continue
        if r.stars():
            tw = R.twinof(rows, r)
            key = (tw.num, r.ident)
            twin = conf[tw.num]
            held = getattr(twin, "held", {})
            family = [u.ta for u in rows if u.ta is not None and u.model == r.model]
            if key not in stars:
                want = sum(1 for u in rows if u.ident == r.ident and R.twinof(rows, u) is tw)
                family = [u.ta for u in rows if u.ta is not None and u.model == r.model]
                held = getattr(twin, "held", {})
                stars[key] = pick(eng, steps(eng, twin, held), want, family + [twin.t])
                if len(stars[key]) < want:
                    more = pick(eng, steps(eng, twin, held, 15), want - len(stars[key]),
                                family + [twin.t] + [c.t for c in stars[key]])
                    stars[key] += more
                if len(stars[key]) < want:
                    more = pick(eng, between(eng, twin, family), want - len(stars[key]),
                                family + [twin.t] + [c.t for c in stars[key]])
                    stars[key] += more
                if len(stars[key]) < want:
                    small = steps(eng, twin, held, 15)
                    more = pick(eng, small, want - len(stars[key]),
                                family + [twin.t] + [c.t for c in stars[key]], TOL / 2)
                    stars[key] += more
                if len(stars[key]) < want:
                    near = [m for m in eng.minima() if (R.distortion(m.t, twin.t, eng.sym) or 99) <= 60]
                    near.sort(key=lambda m: R.distortion(m.t, twin.t, eng.sym))
                    more = pick(eng, {1: near, 2: [], 3: []}, want - len(stars[key]),
                                family + [twin.t] + [c.t for c in stars[key]])
                    stars[key] += more
                if len(stars[key]) < want:
                    pool = {k: steps(eng, twin, held)[k] + small[k] for k in (1, 2, 3)}
                    more = pick(eng, pool, want - len(stars[key]),
                                family + [twin.t] + [c.t for c in stars[key]], 5.0)
                    stars[key] += more
            while True:
                if not stars[key]:
                    # distortions that did not close: a few more of the
                    # 30- and 15-degree ones, none near one handed out
                    pool = {k: steps(eng, twin, held)[k] + steps(eng, twin, held, 15)[k] for k in (1, 2, 3)}
                    stars[key] = pick(eng, pool, 4, family + [twin.t] + [u.t for u in handed.get(key, [])], TOL / 2)
                if not stars[key]:
                    sys.exit("row %d %s: no distortion of row %d left" % (r.num, r.ident, tw.num))
                c = stars[key].pop(0)
                handed.setdefault(key, []).append(c)
                r.ta = output(eng, c.t, rows[tw.num - 1].ta)
                shut[r.num] = close(eng.model, r.ta, shut[tw.num])
                if shut[r.num] is not None:
                    break
                print("%3d %-24s %s does not close as a distortion of row %d" % (r.num, r.ident, r.ta, tw.num),
                      file=sys.stderr)
        else:
            eng, c = unstarred(r, eng, opts)
            if c is None:
                sys.exit("row %d %s: no conformer for %s" % (r.num, r.ident, " ".join(r.recipe) or "the next minimum"))
            r.ta = c.t if getattr(c, "stated", False) else output(eng, c.t)
            shut[r.num] = close(eng.model, r.ta)
            if shut[r.num] is None:
                sys.exit("row %d %s: %s does not close from standard values" % (r.num, r.ident, r.ta))
        conf[r.num] = c
        r.origin = 1
        print("%3d %-24s %-10s %6.2f %-16s %s  closed %s" % (r.num, r.ident, r.model, c.e - eng.minima()[0].e,
                                                             c.note, " ".join(map(str, r.ta)),
                                                             " ".join(map(str, shut[r.num]))), file=sys.stderr)
    for r in rows:
        r.ta = shut[r.num]
    return rows


def show(models, name):
    eng = Engine(models[name])
    mins = eng.minima()
    e0 = mins[0].e
    for c in mins:
        print("%7.2f %4d %-10s %s" % (c.e - e0, c.count, c.note, " ".join("%5d" % round(x) for x in c.t)))
    for g in sys.argv[3:]:
        for c in eng.symmetric(g):
            print("%7.2f %4d %-10s %s" % (c.e - e0, c.count, g, " ".join("%5d" % round(x) for x in c.t)))


def main():
    models, rows = R.readrows()
    cache = os.environ.get("RINGTMPL_CACHE")
    if cache:
        # a directory of computed conformers: only a speed-up while editing recipes
        import pickle
        orig = Engine.__init__

        def init(self, model):
            orig(self, model)
            path = os.path.join(cache, model.name + ".pickle")
            if os.path.exists(path):
                with open(path, "rb") as f:
                    self.cache.update(pickle.load(f))
            self.cachepath = path

        Engine.__init__ = init
        import atexit

        def save():
            for eng in Engine.live:
                with open(eng.cachepath, "wb") as f:
                    pickle.dump(eng.cache, f)
        atexit.register(save)
    if len(sys.argv) > 2 and sys.argv[1] == "show":
        show(models, sys.argv[2])
        return
    derive(models, rows)
    note = "Derived with RDKit %s (ETKDG seed %d, MMFF94).\n" % (rdBase.rdkitVersion, SEED)
    R.writectx(rows, note)


if __name__ == "__main__":
    main()
