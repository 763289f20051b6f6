"""Stereoisomers of the halvex enumeration read by RDKit, beside RDKit's own.

    stergen_rdkit.py check HALVEX FILE [--every K]
    stergen_rdkit.py compare HALVEX FILE [--every K] [--limit N]
    stergen_rdkit.py models HALVEX FILE

FILE holds SMILES lines ("smiles name"); the stereo of every input is
removed first unless the mode is models. halvex enumerates the stereoisomers
(-d no3d,stergen,msc=10,msi=1024) and writes them twice, as SD (read by RDKit
for the constitution) and as CTX (its STEREO block gives every descriptor and
every cis/trans flag, turned into RDKit chiral tags and bond stereo here).

check: every isomer has the constitution of its input, no two isomers of one
record have the same canonical isomeric SMILES (written so that it keeps
every configuration halvex gives, invertible nitrogens included), and every
record whose line gives a third word has that many isomers.
compare: the isomer counts beside those of RDKit's EnumerateStereoisomers
(unique isomers, maxIsomers 1024): the share that agrees and every class of
difference with an example.
models: the stereo of FILE is kept; halvex builds 3D models of every isomer
(-d stergen,names); RDKit assigns the stereo of each model from its 3D
coordinates, and it must be that of the isomer (from the no3d run).
Prints a summary; the exit code is 1 when a check fails.
"""
import collections
import gzip
import os
import subprocess
import sys
import tempfile

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

RDLogger.DisableLog("rdApp.*")

LIMITS = "msc=10,msi=1024"
MAXISOMERS = 1024


def readsmiles(path, every=1):
    """(smiles, name, expected count or None) of every K-th line."""
    out = []
    with (gzip.open(path, "rt") if path.endswith(".gz") else open(path)) as f:
        lines = [w for w in (line.split() for line in f) if w and not w[0].startswith("#")]
    for k, words in enumerate(lines):
        if k % every == 0:
            out.append((words[0], words[1] if len(words) > 1 else str(k + 1),
                        int(words[2]) if len(words) > 2 else None))
    return out


def flat(smiles):
    m = Chem.MolFromSmiles(smiles)
    if m is None:
        return None
    Chem.RemoveStereochemistry(m)
    return Chem.MolToSmiles(m)


def runhalvex(exe, driver, out, text):
    """Output and messages of halvex on text; the trace file goes to a
    folder of its own."""
    with tempfile.TemporaryDirectory() as d:
        cmd = [exe, "-i", "t=smiles", "-o", "t=" + out, "-d", driver]
        run = subprocess.run(cmd, input=text, capture_output=True, text=True, cwd=d)
    return run.stdout, run.stderr


def ctxrecords(text):
    """(name, descriptors {atom: st}, flags [(a, b, sense)]) of every record."""
    recs = []
    lines = text.splitlines()
    i = 0
    name, st, ct = None, {}, []
    while i < len(lines):
        line = lines[i]
        if line.startswith(" /NAME"):
            name = lines[i + 1]
            i += 2
            continue
        if line.startswith(" /STEREO"):
            j = i + 1
            na = int(lines[j])
            for k in range(na):
                a, s = lines[j + 1 + k].split()
                st[int(a)] = int(s)
            j += na + 1
            nb = int(lines[j])
            for k in range(nb):
                a, b, s = lines[j + 1 + k].split()
                ct.append((int(a), int(b), int(s)))
            i = j + nb + 1
            continue
        if line.startswith(" /END"):
            recs.append((name, st, ct))
            name, st, ct = None, {}, []
        i += 1
    return recs


def parity(seq, ref):
    """0 when seq is an even permutation of ref, else 1."""
    seq = list(seq)
    p = 0
    for i in range(len(ref)):
        j = seq.index(ref[i], i)
        if j != i:
            seq[i], seq[j] = seq[j], seq[i]
            p ^= 1
    return p


def stereomol(base, st, ct):
    """The molecule base (atoms numbered like the halvex record) with the
    halvex descriptors and cis/trans flags as RDKit stereo."""
    rw = Chem.RWMol(base)
    # The SD records have no coordinates; RDKit marks their double bonds
    # "either" for that.
    rw.RemoveAllConformers()
    for b in rw.GetBonds():
        if b.GetBondDir() == Chem.BondDir.EITHERDOUBLE:
            b.SetBondDir(Chem.BondDir.NONE)
    for a, s in st.items():
        if abs(s) != 1:
            continue
        atom = rw.GetAtomWithIdx(a - 1)
        nbrs = [b.GetOtherAtomIdx(a - 1) + 1 for b in atom.GetBonds()]
        lig = sorted(nbrs)
        # halvex: +1 when, seen from the highest ligand (with three, from the
        # hydrogen or lone pair), the others in ascending order run
        # anticlockwise. RDKit counts an implicit hydrogen or lone pair as
        # the last neighbour.
        if len(lig) == 4:
            ours, theirs = [lig[3]] + lig[:3], nbrs
        elif len(lig) == 3:
            ours, theirs = [0] + lig, nbrs + [0]
        else:
            continue
        ccw = (s == 1) == (parity(theirs, ours) == 0)
        atom.SetChiralTag(Chem.ChiralType.CHI_TETRAHEDRAL_CCW if ccw else Chem.ChiralType.CHI_TETRAHEDRAL_CW)
    for a, b, s in ct:
        bond = rw.GetBondBetweenAtoms(a - 1, b - 1)
        if bond is None:
            continue
        ref = []
        for end, other in ((a, b), (b, a)):
            ligs = [n.GetIdx() + 1 for n in rw.GetAtomWithIdx(end - 1).GetNeighbors() if n.GetIdx() + 1 != other]
            ref.append(min(ligs) - 1 if ligs else None)
        if None in ref:
            continue
        bond.SetStereoAtoms(ref[0], ref[1])
        bond.SetStereo(Chem.BondStereo.STEREOCIS if s < 0 else Chem.BondStereo.STEREOTRANS)
    m = rw.GetMol()
    # The legacy perception reads double-bond stereo from bond directions.
    Chem.SetDoubleBondNeighborDirections(m)
    Chem.AssignStereochemistry(m, cleanIt=True, force=True)
    return m


def canon(m):
    return Chem.MolToSmiles(Chem.RemoveHs(m))


def canon_kept(base, st, ct, nitrogen=True):
    """Canonical SMILES that keeps every configuration halvex gave: under
    RDKit's newer stereo perception, which keeps the centres that only other
    centres make stereogenic (para-ring, spiro, pseudo-asymmetric) where the
    default one drops them, and (with nitrogen on) every nitrogen centre
    turned into a SiH centre, whose configuration RDKit keeps (it keeps none
    of an invertible nitrogen); silicon keeps the nitrogen apart from every
    other atom, so the symmetry of the molecule stays as it was."""
    rw = Chem.RWMol(base)
    for a, s in st.items() if nitrogen else ():
        atom = rw.GetAtomWithIdx(a - 1)
        if abs(s) == 1 and atom.GetAtomicNum() == 7 and atom.GetDegree() == 3:
            atom.SetAtomicNum(14)
            atom.SetFormalCharge(0)
            atom.SetNoImplicit(True)
            atom.SetNumExplicitHs(1)
    Chem.SetUseLegacyStereoPerception(False)
    try:
        m = rw.GetMol()
        Chem.SanitizeMol(m)
        return canon(stereomol(m, st, ct))
    finally:
        Chem.SetUseLegacyStereoPerception(True)


class Record:
    def __init__(self, smiles, name):
        self.smiles = smiles
        self.name = name
        self.isomers = []  # canonical isomeric SMILES
        self.kept = []  # the same keeping every configuration (canon_kept)
        self.newer = []  # the same under the newer perception alone
        self.mols = []
        self.nitrogens = []  # per isomer: the descriptors of nitrogen centres
        self.problems = []
        self.centres = None
        self.mscstop = False


def enumerate_halvex(exe, inputs, keep=False):
    """Records of the halvex enumeration of inputs [(smiles, name)]; with
    keep, every record also keeps its isomers as molecules (mols)."""
    text = "".join("%s %s\n" % (s, n) for s, n in inputs)
    driver = "no3d,stergen,names," + LIMITS
    sd, msgs = runhalvex(exe, driver, "sdf", text)
    ctx, _ = runhalvex(exe, driver, "ctx", text)
    recs = collections.OrderedDict((n, Record(s, n)) for s, n in inputs)
    # Messages: the stereo centre count and the msc stop of every record.
    current = None
    for line in msgs.splitlines():
        if line.startswith("   Name "):
            current = recs.get(line[8:].strip())
        elif current is not None and line.endswith(" stereo center(s)"):
            current.centres = int(line.split()[0])
        elif current is not None and "Number of max." in line:
            current.mscstop = True
    supplier = Chem.SDMolSupplier()
    supplier.SetData(sd, removeHs=False, sanitize=False)
    bases = list(supplier)
    ctxs = ctxrecords(ctx)
    if len(bases) != len(ctxs):
        raise SystemExit("SD and CTX outputs differ: %d and %d records" % (len(bases), len(ctxs)))
    for base, (name, st, ct) in zip(bases, ctxs):
        rec = recs.get(name.rsplit("_i", 1)[0])
        if rec is None:
            raise SystemExit("record %s not in the input" % name)
        if base is None:
            rec.problems.append("%s: RDKit cannot read the SD record" % name)
            continue
        try:
            Chem.SanitizeMol(base)
            m = stereomol(base, st, ct)
        except Exception as e:  # noqa: BLE001 - report every failure
            rec.problems.append("%s: %s" % (name, e))
            continue
        rec.isomers.append(canon(m))
        rec.kept.append(canon_kept(base, st, ct))
        rec.newer.append(canon_kept(base, st, ct, nitrogen=False))
        if keep:
            rec.mols.append(m)
        rec.nitrogens.append(tuple(sorted((a, s) for a, s in st.items() if base.GetAtomWithIdx(a - 1).GetSymbol() == "N")))
        if flat(Chem.MolToSmiles(m)) != flat(rec.smiles):
            rec.problems.append("%s: constitution %s, input %s" % (name, flat(Chem.MolToSmiles(m)), flat(rec.smiles)))
    return list(recs.values())


def duplicates(rec):
    """Isomers of rec with the same canonical SMILES, written so that every
    configuration halvex gave is kept (canon_kept)."""
    seen = {}
    bad = []
    for k, smi in enumerate(rec.kept):
        if smi in seen:
            bad.append("%s: isomers %d and %d are both %s" % (rec.name, seen[smi] + 1, k + 1, smi))
        else:
            seen[smi] = k
    return bad


def rdkit_isomers(smiles):
    m = Chem.MolFromSmiles(smiles)
    opts = StereoEnumerationOptions(unique=True, maxIsomers=MAXISOMERS, onlyUnassigned=True)
    return {Chem.MolToSmiles(x) for x in EnumerateStereoisomers(m, options=opts)}


def ringdoublebond(m):
    """A double bond with two stereo-capable ends in a ring of 8 to 10 atoms."""
    ri = m.GetRingInfo()
    for b in m.GetBonds():
        if b.GetBondType() != Chem.BondType.DOUBLE or not b.IsInRing():
            continue
        if min(len(r) for r in ri.BondRings() if b.GetIdx() in r) >= 8:
            return True
    return False


def classify(rec, rd):
    """The class of difference between the halvex isomers of rec and the
    RDKit set rd; None when their counts agree. The isomers are compared as RDKit's
    default perception writes them; isomers that it does not tell apart are
    put down to invertible nitrogens (which RDKit keeps no configuration of)
    or to units that only its newer perception keeps."""
    mine = set(rec.isomers)
    if len(rec.isomers) == len(rd):
        return None
    if rec.mscstop:
        return "more than 10 independent centres: halvex keeps the input (msc)"
    if len(rd) >= MAXISOMERS or len(rec.isomers) >= MAXISOMERS:
        return "isomer limit reached"
    hidden = len(set(rec.newer)) > len(mine)
    nitrogen = len(set(zip(rec.isomers, rec.nitrogens))) > len(mine)
    if hidden and not mine <= rd:
        return ("para-ring, spiro or pseudo-asymmetric units that RDKit's default perception "
                "does not keep (its newer one tells the halvex isomers apart)")
    if mine == rd:
        if hidden:
            return "para-ring, spiro or pseudo-asymmetric units that RDKit's default perception does not keep"
        return "invertible nitrogen: halvex enumerates it, RDKit keeps no configuration"
    m = Chem.MolFromSmiles(rec.smiles)
    if mine < rd:
        if ringdoublebond(m):
            c = "double bond in a ring of 8 to 10 atoms: halvex keeps it as given"
        else:
            c = "fused or bridged rings: halvex drops configurations its ring-fusion test forbids"
    elif mine > rd:
        c = "halvex finds stereo units RDKit does not"
    elif len(mine) > len(rd):
        c = ("halvex enumerates units that RDKit leaves out (para-ring, para-atom or pseudo-asymmetric "
             "centres), so the two write other centres")
    else:
        c = "both miss isomers of the other"
    return c + (", and enumerates invertible nitrogens" if nitrogen else "")


def compare(exe, path, every, limit):
    inputs = []
    for smi, name, _ in readsmiles(path, every):
        f = flat(smi)
        if f is not None:
            inputs.append((f, name))
        if len(inputs) == limit:
            break
    recs = enumerate_halvex(exe, inputs)
    agree = same = 0
    classes = collections.OrderedDict()
    problems = []
    for rec in recs:
        problems += rec.problems + duplicates(rec)
        rd = rdkit_isomers(rec.smiles)
        c = classify(rec, rd)
        if c is None:
            agree += 1
            same += set(rec.isomers) == rd
            continue
        classes.setdefault(c, []).append((rec, rd))
    n = len(recs)
    print("%d molecules, isomer counts agree for %d (%.1f%%), %d of them with the same SMILES"
          % (n, agree, 100.0 * agree / n if n else 0, same))
    for c, items in classes.items():
        rec, rd = items[0]
        print("%4d  %s\n      e.g. %s %s: halvex %d (%d distinct for RDKit), RDKit %d"
              % (len(items), c, rec.name, rec.smiles, len(rec.isomers), len(set(rec.isomers)), len(rd)))
    print("%d problems" % len(problems))
    for p in problems:
        print("   " + p)
    return 1 if problems else 0


def check(exe, path, every):
    lines = readsmiles(path, every)
    recs = enumerate_halvex(exe, [(flat(s), n) for s, n, _ in lines])
    wanted = {n: c for _, n, c in lines if c is not None}
    problems = []
    for rec in recs:
        problems += rec.problems + duplicates(rec)
        if rec.name in wanted and wanted[rec.name] != len(rec.isomers):
            problems.append("%s: %d isomers, expected %d" % (rec.name, len(rec.isomers), wanted[rec.name]))
    total = sum(len(r.isomers) for r in recs)
    print("%d records, %d isomers checked, %d problems" % (len(recs), total, len(problems)))
    for p in problems:
        print("   " + p)
    return 1 if problems or total == 0 else 0


def models(exe, path):
    """3D models of every isomer against the isomer itself."""
    inputs = [(s, n) for s, n, _ in readsmiles(path)]
    recs = enumerate_halvex(exe, inputs, keep=True)
    text = "".join("%s %s\n" % (s, n) for s, n in inputs)
    sd, _ = runhalvex(exe, "stergen,names," + LIMITS, "sdf", text)
    supplier = Chem.SDMolSupplier()
    supplier.SetData(sd, removeHs=False)
    built = {}
    for m in supplier:
        if m is not None:
            Chem.AssignStereochemistryFrom3D(m)
            built[m.GetProp("_Name")] = m
    problems = []
    total = checked = labels = 0
    for rec in recs:
        problems += rec.problems
        for k, iso in enumerate(rec.mols):
            total += 1
            name = "%s_i%03d" % (rec.name, k + 1)
            model = built.get(name)
            if model is None:
                continue
            checked += 1
            n, bad = samestereo(model, iso)
            labels += n
            if bad:
                problems.append("%s (%s): %s" % (name, rec.isomers[k], bad))
    print("%d isomers, %d models built and checked (%d centres and double bonds), %d problems"
          % (total, checked, labels, len(problems)))
    for p in problems:
        print("   " + p)
    return 1 if problems or checked == 0 else 0


def stereolabels(m):
    """{("atom", i): R or S, ("bond", i, j): E or Z} of a molecule whose stereo
    has been assigned."""
    out = {}
    for a in m.GetAtoms():
        if a.HasProp("_CIPCode"):
            out[("atom", a.GetIdx())] = a.GetProp("_CIPCode")
    for b in m.GetBonds():
        if b.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            i, j = sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))
            out[("bond", i, j)] = str(b.GetStereo())
    return out


def samestereo(model, iso):
    """The stereo of the model at every centre and double bond where the
    isomer has one, against the isomer's. RDKit also finds centres in 3D
    that no constitution-based perception calls stereogenic (a phosphate P
    between =O and O-): those are not compared."""
    if [a.GetAtomicNum() for a in model.GetAtoms()] != [a.GetAtomicNum() for a in iso.GetAtoms()]:
        return 0, "the model's atoms differ from the isomer's"
    want = stereolabels(iso)
    got = stereolabels(model)
    bad = ["%s %s: %s, model %s" % (k[0], "-".join(str(x + 1) for x in k[1:]), v, got.get(k, "none"))
           for k, v in sorted(want.items()) if got.get(k) != v]
    return len(want), "; ".join(bad)


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        raise SystemExit(__doc__)
    mode, exe, path = args[:3]
    exe = os.path.abspath(exe)
    opt = dict(zip(args[3::2], args[4::2]))
    if mode == "check":
        return check(exe, path, int(opt.get("--every", 1)))
    if mode == "compare":
        return compare(exe, path, int(opt.get("--every", 1)), int(opt.get("--limit", 0)) or None)
    if mode == "models":
        return models(exe, path)
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
