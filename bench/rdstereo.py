"""RDKit helpers of the stereo comparisons in bench/: SD texts cut into
records, MDL atom parities from RDKit's chiral tags, the cis/trans sense
of the double bonds RDKit assigns, and the kinds of centre RDKit marks that
are no stereo centres here for a known reason."""
import gzip

from rdkit import Chem


def readtext(path):
    if path.endswith(".gz"):
        with gzip.open(path, "rt") as f:
            return f.read()
    with open(path) as f:
        return f.read()


def records(text):
    out, cur = [], []
    for line in text.splitlines(keepends=True):
        cur.append(line)
        if line.startswith("$$$$"):
            out.append("".join(cur))
            cur = []
    return out


def permparity(src, dst):
    """0 when dst is an even permutation of src, 1 when odd."""
    src = list(src)
    swaps = 0
    for i, x in enumerate(dst):
        j = src.index(x)
        if j != i:
            src[i], src[j] = src[j], src[i]
            swaps += 1
    return swaps % 2


def rdparities(mol):
    """MDL parities (1, 2) of the centres RDKit assigns, from its chiral tags:
    a tag orders the neighbours by bonds, an implicit hydrogen last; CCW
    means that, seen from the first, the others run counter-clockwise. MDL
    parity 1: seen with the highest-numbered neighbour (a hydrogen counts
    highest) pointing away, the other three run clockwise."""
    out = {}
    for a in mol.GetAtoms():
        tag = a.GetChiralTag()
        if tag not in (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW):
            continue
        order = [b.GetOtherAtomIdx(a.GetIdx()) for b in a.GetBonds()]
        if len(order) == 3:
            order.append("H")
        if len(order) != 4:
            continue
        key = lambda x: (1, 0) if x == "H" else (mol.GetAtomWithIdx(x).GetAtomicNum() == 1, x)
        ranked = sorted(order, key=key)
        ccw = (tag == Chem.ChiralType.CHI_TETRAHEDRAL_CCW) != bool(permparity(order, [ranked[3]] + ranked[:3]))
        out[a.GetIdx() + 1] = 1 if ccw else 2
    return out


def lowest(atom, partner):
    return min(n.GetIdx() for n in atom.GetNeighbors() if n.GetIdx() != partner)


def rdbonds(mol):
    """Double bonds RDKit assigns, as cis (C) or trans (T) relative to the
    lowest-numbered neighbour at each end."""
    out = {}
    for b in mol.GetBonds():
        st = b.GetStereo()
        if st not in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ, Chem.BondStereo.STEREOCIS,
                      Chem.BondStereo.STEREOTRANS):
            continue
        s1, s2 = list(b.GetStereoAtoms())
        bi, ei = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if not mol.GetBondBetweenAtoms(bi, s1):
            s1, s2 = s2, s1
        cis = st in (Chem.BondStereo.STEREOZ, Chem.BondStereo.STEREOCIS)
        flips = (s1 != lowest(b.GetBeginAtom(), ei)) + (s2 != lowest(b.GetEndAtom(), bi))
        if flips % 2:
            cis = not cis
        out[tuple(sorted((bi + 1, ei + 1)))] = "C" if cis else "T"
    return out


def explained(atom):
    """Why a centre RDKit marks is none here, for the kinds whose reason is
    known; None otherwise."""
    terminal = [n for n in atom.GetNeighbors() if n.GetDegree() == 1 and n.GetSymbol() in ("O", "S")]
    charged = [n for n in terminal if n.GetFormalCharge() == -1]
    double = [n for n in terminal if atom.GetOwningMol().GetBondBetweenAtoms(
        atom.GetIdx(), n.GetIdx()).GetBondType() == Chem.BondType.DOUBLE]
    if atom.GetSymbol() == "P" and charged and double:
        return "P with =O and -O(-): the two oxygens are one resonance class"
    if atom.GetSymbol() == "S" and atom.GetFormalCharge() == 2 and atom.GetDegree() == 3:
        return "S(+2) with three ligands: no lone pair by its charge, trigonal"
    return None
