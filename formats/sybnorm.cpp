#include "formats/sybnorm.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/sybtab.h"
#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "formats/sybin.h"
#include "perception/bflag.h"
#include "perception/kekule.h"

namespace hx::formats {

namespace {

constexpr int carbon = 6, nitrogen = 7, oxygen = 8, phosphorus = 15, sulphur = 16;

atom &at(int i)
{
    return curmol->at(i);
}

int nat()
{
    return curmol == nullptr ? 0 : curmol->nat;
}

int nconn(int a)
{
    return core::nconn(a);
}

// An atom set to a charge and a count of free electrons has no implicit
// hydrogens left.
void setcf(int a, int ch, int fe)
{
    atom &x = at(a);
    x.ch = ch;
    x.fe = fe;
    x.ha = 0;
}

void unarom(int a)
{
    at(a).alabel &= ~aarom;
}

void unbarom(int a, int b)
{
    perception::clrbflag(a, b, barom);
}

bool isterm(int a, int el)
{
    return at(a).sy == el && nconn(a) == 1;
}

// The input states the atom's charge, and it is c.
bool fixedas(int a, int c)
{
    return sybfixed(a) && at(a).ch == c;
}

// May take the charge c in a group that the normalisation sets up.
bool takes(int a, int c)
{
    return !sybfixed(a) || at(a).ch == c;
}

// Of the atoms o[0..n-1] other than skip: the first whose charge the input
// states as c, else the first whose charge it does not state; 0 when none.
int pick(const int *o, int n, int c, int skip)
{
    for (int k = 0; k < n; ++k)
        if (o[k] != skip && fixedas(o[k], c)) return o[k];
    for (int k = 0; k < n; ++k)
        if (o[k] != skip && !sybfixed(o[k])) return o[k];
    return 0;
}

}  // namespace

int sybnchg(int a)
{
    at(a).ch = 1;
    return 1;
}

int ispyrrn(int a)
{
    const atom &n = at(a);
    if (n.ch != 0 || !(n.alabel & aring) || !(n.alabel & aarom) || nconn(a) + n.ha != 3) return 0;
    return core::eachring([a](const int *r, int size) {
        if (size != 5) return false;
        bool has = false;
        for (int k = 0; k < 5; ++k) has = has || r[k] == a;
        if (!has) return false;
        int count = 0;
        for (int k = 0; k < 5; ++k) {
            if (!(core::getbflg(r[k], r[(k + 1) % 5]) & barom)) return false;
            count += 1;
            const atom &x = at(r[k]);
            if (x.sy == oxygen) count += 1;
            if (x.sy == nitrogen && nconn(r[k]) == 3 && x.ch == 0) count += 1;
        }
        return count == 6;
    }) ? 1 : 0;
}

namespace {

// An aromatic nitrogen in an aromatic ring whose other atoms carry an
// exocyclic double bond: the amide-like nitrogen of a pyridone, uracil or
// imidazolone ring, whose lone pair the ring needs.
bool ispyridn(int a)
{
    return core::eachring([a](const int *r, int size) {
        return core::ringhas(r, size, a) && core::ringallarom(r, size) && core::ringexodouble(r, size, a);
    });
}

}  // namespace

void sybnarom()
{
    for (int i = 1; i <= nat(); ++i) {
        const atom &n = at(i);
        if (n.sy != nitrogen || n.ch != 0 || sybfixed(i)) continue;
        const int nc = nconn(i);
        // A nitrogen with four single bonds under a neutral type (N.pl3,
        // N.3, N.am, as some writers type ammonium and N-oxide nitrogens)
        // is a cation as well: a neutral one cannot have four bonds.
        if (nc == 4 && core::valsum(i) == 4) sybnchg(i);
        if (nc != 3) continue;
        if (core::valsum(i) == 4 || ((n.alabel & aarom) && !ispyrrn(i) && !ispyridn(i))) sybnchg(i);
    }
}

namespace {

// The charge of a lone atom of the element as an ion; 0 for no ion.
int ioncharge(int el)
{
    switch (el) {
    case 3:
    case 11:
    case 19:
    case 37:
    case 55: return 1;
    case 4:
    case 12:
    case 20:
    case 38:
    case 56: return 2;
    case 13: return 3;
    case 9:
    case 17:
    case 35:
    case 53: return -1;
    default: return 0;
    }
}

// The first three terminal oxygens of atom a over ar bonds, in slot order,
// into o: the O.co2 oxygens of a delocalised group, whose orders 1 stand for
// double bonds shared among them. Their number.
int aroxygens(int a, int o[3])
{
    int n = 0;
    for (int k = 0; k < maxnb && n < 3; ++k) {
        const int x = at(a).nb[k];
        if (x > 0 && isterm(x, oxygen) && (at(a).blabel[k] & barom)) o[n++] = x;
    }
    return n;
}

}  // namespace

void sybonium()
{
    for (int i = 1; i <= nat(); ++i) {
        const atom &x = at(i);
        // No neutral oxygen or sulphur has bonds that sum to three, and no
        // neutral halogen bonds that sum to two: an oxonium or sulfonium
        // atom, the ring atom of a pyrylium written with its Kekule orders,
        // the iodine of a diaryliodonium, typed as a neutral one. A sulphur
        // with an O.co2 pair (bisulfite, a sulfinate) has a double bond in
        // that pair, and no charge.
        const bool halogen = ioncharge(x.sy) < 0;
        const int onium = x.sy == oxygen || x.sy == sulphur ? 3 : halogen ? 2 : 0;
        int o[3];
        if (onium != 0 && x.ch == 0 && !sybfixed(i) && core::valsum(i) == onium && aroxygens(i, o) == 0)
            sybnchg(i);
    }
}

void sybnplus()
{
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).sy != nitrogen || core::valsum(i) != 4 || nconn(i) != 2 || at(i).ch != 0 || sybfixed(i))
            continue;
        setcf(i, 1, 0);
        at(i).ra = 0;
        for (int k = 0; k < maxnb; ++k) {
            const int x = at(i).nb[k];
            if (x <= 0 || nconn(x) != 1 || at(x).ch != 0 || sybfixed(x)) continue;
            const int el = at(x).sy, vs = core::valsum(x);
            if (el == nitrogen && vs == 2) {
                setcf(x, -1, 4);
            } else if (el == carbon && vs == 3) {
                setcf(x, -1, 2);
            } else {
                continue;
            }
            at(x).ra = 0;
            break;
        }
    }
}

namespace {

// A ring double bond, or an aromatic bond that may become one.
bool ringdbl(int a, int b)
{
    return core::bndord(a, b) == 2 || (core::getbflg(a, b) & barom) != 0;
}

// Atom a lies in a five-ring whose other four atoms hold two double bonds
// (cyclopentadiene, indene, fluorene): a cation there would be antiaromatic,
// an anion is the aromatic cyclopentadienide.
bool iscpring(int a)
{
    return core::eachring([a](const int *r, int size) {
        if (size != 5) return false;
        int k = 0;
        while (k < 5 && r[k] != a) ++k;
        if (k == 5) return false;
        const int b = r[(k + 1) % 5], c = r[(k + 2) % 5], d = r[(k + 3) % 5], e = r[(k + 4) % 5];
        return ringdbl(b, c) && ringdbl(d, e);
    });
}

}  // namespace

void sybccat()
{
    if (curmol == nullptr || curmol->intypset != 1) return;
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).intyp != syb::C2 || nconn(i) != 3 || core::valsum(i) != 3 || sybfixed(i)) continue;
        // C.2 is also the type of a carbanion, which has no type of its own.
        if (iscpring(i))
            setcf(i, -1, 2);
        else
            setcf(i, 1, 0);
        at(i).ra = 0;
    }
    for (int j = 1; j <= nat(); ++j) {
        if (!(at(j).intyp == syb::CCAT || (at(j).intyp == syb::C2 && at(j).ch == 1))) continue;
        int npl[maxnb], n = 0;
        for (int k = 0; k < maxnb; ++k) {
            const int x = at(j).nb[k];
            if (x > 0 && at(x).intyp == syb::NPL3 && (at(j).blabel[k] & barom)) npl[n++] = x;
        }
        // The double bond goes to the nitrogen whose +1 the input states;
        // to none when it states the carbon's charge as not 0.
        const int dbl = sybfixed(j) && at(j).ch != 0 ? 0 : pick(npl, n, 1, 0);
        int found = 0;
        for (int k = 0; k < n; ++k) {
            const int x = npl[k];
            ++found;
            if (x == dbl) {
                core::setbond(j, x, 2);
                setcf(x, 1, 0);
            } else {
                setcf(x, sybfixed(x) ? at(x).ch : 0, 2);
            }
            at(x).ra = 0;
            unbarom(j, x);
            unarom(x);
        }
        unarom(j);
        // A carbon whose bonds already sum to four (its double bond given)
        // is no cation.
        setcf(j, sybfixed(j) ? at(j).ch : (found || core::valsum(j) == 4 ? 0 : 1), 0);
        at(j).ra = 0;
    }
}

void sybcoo()
{
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).sy != carbon || nconn(i) != 3 || !takes(i, 0)) continue;
        int o[maxnb], n = 0;
        for (int k = 0; k < maxnb; ++k) {
            const int x = at(i).nb[k];
            if (x > 0 && isterm(x, oxygen)) o[n++] = x;
        }
        if (n < 2) continue;
        // b the C=O, a the O-: the first two oxygens, unless the input
        // states which is which; of three (carbonate), b the one that has
        // its double bond already.
        int b = pick(o, n, 0, 0);
        if (n > 2 && !fixedas(b, 0))
            for (int k = 0; k < n; ++k)
                if (core::bndord(i, o[k]) == 2 && !sybfixed(o[k])) {
                    b = o[k];
                    break;
                }
        const int a = pick(o, n, -1, b);
        if (b == 0 || a == 0) continue;
        // The third oxygen of a carbonate keeps one single bond, which
        // makes it an anion as its type says.
        for (int k = 0; k < n; ++k)
            if (o[k] != a && o[k] != b) core::setbond(i, o[k], 1);
        core::setbond(i, b, 2);
        setcf(b, 0, 4);
        core::setbond(i, a, 1);
        setcf(a, -1, 6);
        setcf(i, 0, 0);
        for (int k = 0; k < n; ++k) {
            unbarom(i, o[k]);
            unarom(o[k]);
        }
        unarom(i);
    }
}

void sybpo4()
{
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).sy != phosphorus || nconn(i) <= 3 || !takes(i, 0)) continue;
        int o[3] = {0, 0, 0};
        const int n = aroxygens(i, o);
        if (n < 2) continue;
        // c the P=O, b and a the O-, in slot order unless the input states
        // which oxygen is neutral.
        const int c = pick(o, n, 0, 0);
        int b = 0, a = 0;
        for (int k = 0; k < n; ++k)
            if (o[k] != c) (b == 0 ? b : a) = o[k];
        if (c == 0 || !takes(b, -1) || (a != 0 && !takes(a, -1))) continue;
        core::setbond(i, c, 2);
        setcf(c, 0, 4);
        core::setbond(i, b, 1);
        setcf(b, -1, 6);
        setcf(i, 0, 0);
        unarom(i);
        unarom(c);
        unarom(b);
        unbarom(i, c);
        unbarom(i, b);
        if (a != 0) {
            core::setbond(i, a, 1);
            setcf(a, -1, 6);
            unbarom(i, a);
            unarom(a);
        }
    }
}

void sybo2pair()
{
    for (int i = 1; i <= nat(); ++i) {
        const int el = at(i).sy;
        if ((el != phosphorus && el != sulphur) || nconn(i) != 3 || !takes(i, 0)) continue;
        int o[3] = {0, 0, 0};
        const int n = aroxygens(i, o);
        if (n < 2) continue;
        // A centre of three bonds (its hydrogens are atoms): a phosphorus is
        // P(III), every oxygen of the pair an anion on a single bond, as in
        // hydrogen phosphite HOP(O-)O- (a double bond would read a hydrogen
        // onto it that the record does not have), unless the input states
        // an oxygen's charge as 0; a sulphur is S(IV), one S=O and the
        // anions, as in bisulfite HOS(=O)O-.
        const int c = pick(o, n, 0, 0);
        const int dbl = el == sulphur || (c != 0 && fixedas(c, 0)) ? c : 0;
        bool fits = dbl != 0 || el == phosphorus;
        for (int k = 0; k < n; ++k) fits = fits && (o[k] == dbl || takes(o[k], -1));
        if (!fits) continue;
        for (int k = 0; k < n; ++k) {
            core::setbond(i, o[k], o[k] == dbl ? 2 : 1);
            if (o[k] == dbl)
                setcf(o[k], 0, 4);
            else
                setcf(o[k], -1, 6);
            unbarom(i, o[k]);
            unarom(o[k]);
        }
        setcf(i, 0, 2);
        unarom(i);
    }
}

void sybso4()
{
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).sy != sulphur || nconn(i) <= 3 || !takes(i, 0)) continue;
        int o[4] = {0, 0, 0, 0};
        int n = 0;
        for (int k = 0; k < maxnb && n < 4; ++k) {
            const int x = at(i).nb[k];
            if (x > 0 && isterm(x, oxygen) && at(i).bo[k] == 1) o[n++] = x;
        }
        if (n < 3) continue;
        // c and b the S=O, a the O-: the third oxygen unless the input
        // states which one is the anion.
        int a = o[2];
        for (int k = 0; k < 3; ++k)
            if (fixedas(o[k], -1)) {
                a = o[k];
                break;
            }
        int c = 0, b = 0;
        for (int k = 0; k < 3; ++k)
            if (o[k] != a) (c == 0 ? c : b) = o[k];
        // A fourth oxygen over an ar bond (sulfate written with O.co2) is
        // the second anion: left aromatic it would spoil the record.
        const int d = o[3] != 0 && (core::getbflg(i, o[3]) & barom) && takes(o[3], -1) ? o[3] : 0;
        if (!takes(a, -1) || !takes(c, 0) || !takes(b, 0)) continue;
        core::setbond(i, c, 2);
        setcf(c, 0, 4);
        core::setbond(i, b, 2);
        setcf(b, 0, 4);
        core::setbond(i, a, 1);
        setcf(a, -1, 6);
        if (d != 0) setcf(d, -1, 6);
        setcf(i, 0, 0);
        for (int k = 0; k < (d != 0 ? 4 : 3); ++k) {
            unbarom(i, o[k]);
            unarom(o[k]);
        }
        unarom(i);
    }
}

namespace {

// The lowest and highest valences of an element whose atoms take more
// bonds than the lowest (in steps of two); {0, 0} for the others.
// Phosphorus has its own step.
struct valences {
    int low, high;
};

valences hypervalence(int el)
{
    switch (el) {
    case 16:
    case 34:
    case 52: return {2, 6};
    case 17:
    case 35:
    case 53: return {1, 7};
    case 33: return {3, 5};
    default: return {0, 0};
    }
}

}  // namespace

void sybsepar()
{
    for (int i = 1; i <= nat(); ++i) {
        const valences v = hypervalence(at(i).sy);
        if (v.low == 0 || at(i).ch != 0 || sybfixed(i)) continue;
        // The positive centre of S(2+)(O-)(O-), Cl(3+)(O-)4 or I(2+)(O-)(O-),
        // whose types carry no charge: each of its anions on a single bond
        // stands for a double bond of the uncharged form, as far as the
        // centre's valence allows one (a sulfonate S(=O)(=O)O- has none).
        int nanion = 0;
        bool arom = false, multiple = false;
        for (int k = 0; k < maxnb; ++k) {
            const int x = at(i).nb[k];
            if (x <= 0) continue;
            if (at(i).blabel[k] & barom) arom = true;
            if (at(i).bo[k] > 1 && isterm(x, oxygen)) multiple = true;
            if (at(i).bo[k] == 1 && at(x).ch < 0) nanion += 1;
        }
        const int sum = core::valsum(i);
        // A centre at its lowest valence is no centre: arsenite As(O-)3,
        // hypochlorite.
        if (arom || sum <= v.low) continue;
        int c = std::min(nanion, v.high - sum);
        // A centre that keeps a double bond to an oxygen of its own is drawn
        // in the uncharged form: its anions are the anions they are (sulfite
        // O=S(O-)O-, selenite), and it takes a charge only where its valence
        // needs one. A double bond to another atom (C=S(2+)(O-)O-) is no
        // such sign.
        if (multiple) c = std::min(c, (sum - v.low) % 2);
        if ((sum + c - v.low) % 2 != 0) c -= 1;
        if (c <= 0) continue;
        setcf(i, c, 0);
        at(i).ra = 0;
    }
}

namespace {

// The highest valence of an element that forms ate anions, centres that
// take more single bonds than it and hold the rest as negative charges
// (PF6-, AlCl4-, SiF6 2-); 0 for the others. Boron, which has no SYBYL
// type, is not among them.
int atevalence(int el)
{
    switch (el) {
    case 13:
    case 31:
    case 49: return 3;
    case 14:
    case 32:
    case 50: return 4;
    case 15:
    case 33:
    case 51: return 5;
    default: return 0;
    }
}

}  // namespace

void sybate()
{
    for (int i = 1; i <= nat(); ++i) {
        const int high = atevalence(at(i).sy);
        if (high == 0 || at(i).ch != 0 || sybfixed(i)) continue;
        const int nc = nconn(i);
        if (nc <= high || core::valsum(i) != nc) continue;
        setcf(i, high - nc, 0);
        at(i).ra = 0;
    }
}

namespace {

// A terminal atom whose charge a cation beside it calls for, as its type
// does not say it: the carbon of cyanide or acetylide (C#N-, C#C-), the end
// nitrogen of an azide whose other end is the anion already (N-=N+=N). As
// neutral atoms they would take a hydrogen (HCN, HN3).
int termanion(int a)
{
    const atom &x = at(a);
    if (nconn(a) != 1 || x.ch != 0 || sybfixed(a)) return 0;
    const int nb = core::firstnb(a);
    if (x.sy == carbon && core::bndord(a, nb) == 3) return 2;
    if (x.sy == nitrogen && core::bndord(a, nb) == 2 && at(nb).sy == nitrogen && at(nb).ch == 1 &&
        nconn(nb) == 2 && core::valsum(nb) == 4)
        return 4;
    return 0;
}

}  // namespace

void sybions()
{
    if (curmol == nullptr || sybcsd) return;
    // The types of these atoms carry no charge: a lone sodium would take a
    // hydrogen, a lone chlorine would be hydrogen chloride, a cyanide
    // hydrogen cyanide. Where the rest of the record gives its hydrogens,
    // they are the ions; elsewhere each is the ion only where the rest of
    // the record calls for its charge, so that the record's charges
    // balance: the metals are the cations as far as anions stand against
    // them, the halides and then the terminal anions beside metals take the
    // positive charge left (a lone HCl stays HCl, an amine hydrochloride
    // given without its hydrogens one; an ammonium chloride is a salt).
    std::vector<int> metals, halides, terms;
    int rest = 0;
    bool hatoms = false, implicit = false;
    for (int i = 1; i <= nat(); ++i) {
        const atom &x = at(i);
        const int c = nconn(i) == 0 && x.ch == 0 && !sybfixed(i) ? ioncharge(x.sy) : 0;
        if (c > 0) {
            metals.push_back(i);
        } else if (c < 0) {
            halides.push_back(i);
        } else if (termanion(i) != 0) {
            terms.push_back(i);
        } else {
            rest += x.ch;
            hatoms = hatoms || x.sy == 1;
            implicit = implicit || x.ha > 0;
        }
    }
    if (metals.empty() && halides.empty() && terms.empty()) return;
    // A record whose other atoms have every hydrogen as an atom leaves no
    // charge open: a hydrogen of these atoms would be an atom too (a lone
    // bromide beside water, an acetylide HC#C-). Only a record that leaves
    // hydrogens out, or holds none, is read by the balance.
    const bool open = !hatoms || implicit;
    int cations = 0;
    for (int i : metals) cations += ioncharge(at(i).sy);
    // The positive charge left for anions to balance, all metals cations.
    int left = rest + cations;
    bool changed = false;
    for (int i : halides) {
        if (open && left <= 0) break;
        at(i).ch = -1;
        at(i).ra = 0;
        left -= 1;
        changed = true;
    }
    // Cyanide, acetylide and azide ends stand against metal cations only: a
    // molecular cation beside a terminal alkyne given without hydrogens
    // makes no acetylide.
    int formetal = cations;
    for (int i : terms) {
        if (open && (left <= 0 || formetal <= 0)) break;
        setcf(i, -1, termanion(i));
        at(i).ra = 0;
        left -= 1;
        formetal -= 1;
        changed = true;
    }
    // Metals that no anion stands against stay neutral atoms, as a lone
    // halogen does; a metal whose charge brings the total nearer to 0 is
    // the cation.
    for (int i : metals) {
        const int c = ioncharge(at(i).sy);
        if (open && left > 0 && c < 2 * left) {
            left -= c;
            continue;
        }
        at(i).ch = c;
        at(i).ra = 0;
        changed = true;
    }
    if (changed) sybperceive();
}

void sybooneg()
{
    if (curmol == nullptr || curmol->intypset != 1 || pfchg) return;
    for (int i = 1; i <= nat(); ++i) {
        const int t = at(i).intyp;
        if (t != syb::OCO2 && t != syb::O2 && t != syb::O3 && t != syb::S3) continue;
        if (nconn(i) != 1 || core::valsum(i) != 1 || at(i).ch != 0 || sybfixed(i)) continue;
        setcf(i, -1, 6);
        at(i).ra = 0;
    }
}

void sybnneg()
{
    if (curmol == nullptr || curmol->intypset != 1 || pfchg) return;
    for (int i = 1; i <= nat(); ++i) {
        const int t = at(i).intyp;
        if (t != syb::N3 && t != syb::NPL3 && t != syb::N2) continue;
        if (nconn(i) != 2 || core::valsum(i) != 2 || at(i).ch != 0 || sybfixed(i)) continue;
        setcf(i, -1, 4);
        at(i).ra = 0;
    }
}

void sybterm()
{
    for (int i = 1; i <= nat(); ++i) {
        if (!(at(i).alabel & aarom) || nconn(i) != 1) continue;
        int k = 0;
        for (int s = 0; s < maxnb && k == 0; ++s) {
            const int x = at(i).nb[s];
            if (x > 0 && (at(x).alabel & aarom)) k = x;
        }
        if (k == 0) continue;
        int m = 0;
        for (int s = 0; s < maxnb && m == 0; ++s) {
            const int x = at(k).nb[s];
            if (x > 0 && x != i && (at(x).alabel & aarom) && nconn(x) == 1) m = x;
        }
        if (m == 0) continue;
        // The double bond goes away from an end whose charge the input states.
        int e = i;
        if (sybfixed(m) && at(m).ch != 0 && !(sybfixed(e) && at(e).ch != 0)) std::swap(e, m);
        unarom(e);
        unarom(k);
        unarom(m);
        unbarom(e, k);
        unbarom(k, m);
        core::setbond(e, k, 1);
        core::setbond(k, m, 2);
    }
}

int sybplaus()
{
    if (curmol == nullptr || curmol->intypset != 1) return 1;
    int ok = 1;
    for (int i = 1; i <= nat(); ++i) {
        const atom &x = at(i);
        if (x.intyp == syb::DU && x.sy >= 1 && x.sy <= 104) continue;
        const int have = nconn(i) + x.ha;
        for (const sybtype &r : sybtab) {
            if (r.code != x.intyp || r.geom == 0 || r.geom >= have) continue;
            tprintf("\nWARNING sybplaus(): Probably wrong SYBYL type %s at atom %d\n", r.name, i);
            ok = 0;
        }
    }
    return ok;
}

void sybgroups(bool mol2, const std::vector<char> *stated)
{
    sybpchg();
    sybnarom();
    sybonium();
    sybnplus();
    sybperceive();
    sybccat();
    perception::nitrofix(stated);
    sybcoo();
    sybpo4();
    sybo2pair();
    sybso4();
    if (!mol2) {
        sybooneg();
        sybnneg();
        sybate();
        sybsepar();
    }
    if (sybtermon) sybterm();
    sybperceive();
}

void sybcharges(bool mol2)
{
    if (mol2) {
        sybooneg();
        sybnneg();
        sybate();
        sybsepar();
        sybperceive();
    }
    sybions();
}

std::vector<char> sybbondmarks()
{
    std::vector<char> marks(static_cast<size_t>(nat()) + 1, 0);
    for (int i = 1; i <= nat(); ++i)
        for (int k = 0; k < maxnb; ++k) {
            if (at(i).nb[k] <= 0) continue;
            char &m = marks[static_cast<size_t>(i)];
            if (at(i).blabel[k] & barom)
                m |= sybarbond;
            else if (at(i).bo[k] == 1 && nconn(i) == 1)
                m |= sybsinglebond;
        }
    return marks;
}

void sybnohwarn(const char *who, const std::vector<char> &marks)
{
    // Charges taken from the partial charges are the file's.
    if (curmol == nullptr || sybcsd || pfchg || marks.size() < static_cast<size_t>(nat()) + 1) return;
    auto mark = [&marks](int a) { return marks[static_cast<size_t>(a)]; };
    int guessed = 0;
    bool hatoms = false, implicit = false;
    for (int i = 1; i <= nat(); ++i) {
        const atom &x = at(i);
        hatoms = hatoms || x.sy == 1;
        implicit = implicit || x.ha > 0;
        if (x.sy == nitrogen && nconn(i) == 2 && x.ch < 0 && !sybfixed(i) && !(mark(i) & sybarbond)) guessed += 1;
        // The terminal oxygens and sulphurs of atom i: a hydrogen would
        // have kept as many of its anions neutral as the input bonds singly
        // (one of a carboxylic acid, none of a nitro group N(=O)=O),
        // whichever of them the steps made the anions.
        int single = 0, anions = 0;
        for (int k = 0; k < maxnb; ++k) {
            const int o = x.nb[k];
            if (o <= 0 || nconn(o) != 1 || (at(o).sy != oxygen && at(o).sy != sulphur) || sybfixed(o)) continue;
            if (mark(o) & sybsinglebond) single += 1;
            if (at(o).ch < 0 && !(mark(o) & sybarbond)) anions += 1;
        }
        guessed += std::min(single, anions);
    }
    // A record whose atoms take no hydrogens beside those it gives left
    // none out (a record of some hydrogen atoms, and atoms that take
    // implicit ones, gives only some: the hydrogen of a stereo centre).
    if (guessed == 0 || (hatoms && !implicit)) return;
    tprintf("WARNING %s(): %s: charges of %d atom(s) estimated as if it gave every hydrogen\n", who,
            hatoms ? "Hydrogen atoms left out of the record" : "No hydrogen atoms in the record", guessed);
}

}  // namespace hx::formats
