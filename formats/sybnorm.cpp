#include "formats/sybnorm.h"

#include <utility>

#include "data/sybtab.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "formats/sybin.h"
#include "perception/bflag.h"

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

void sybonium()
{
    for (int i = 1; i <= nat(); ++i) {
        const atom &x = at(i);
        // No neutral oxygen or sulphur has bonds that sum to three: an
        // oxonium or sulfonium atom, or the ring atom of a pyrylium written
        // with its Kekule orders, typed O.3 or S.3 as a neutral one.
        if ((x.sy == oxygen || x.sy == sulphur) && x.ch == 0 && !sybfixed(i) && core::valsum(i) == 3) sybnchg(i);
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
        // states which is which.
        const int b = pick(o, n, 0, 0), a = pick(o, n, -1, b);
        if (b == 0 || a == 0) continue;
        core::setbond(i, b, 2);
        setcf(b, 0, 4);
        core::setbond(i, a, 1);
        setcf(a, -1, 6);
        setcf(i, 0, 0);
        unbarom(i, b);
        unbarom(i, a);
        unarom(i);
        unarom(b);
        unarom(a);
    }
}

void sybpo4()
{
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).sy != phosphorus || nconn(i) <= 3 || !takes(i, 0)) continue;
        int o[3] = {0, 0, 0};
        int n = 0;
        for (int k = 0; k < maxnb && n < 3; ++k) {
            const int x = at(i).nb[k];
            if (x > 0 && isterm(x, oxygen) && (at(i).blabel[k] & barom)) o[n++] = x;
        }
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

void sybso4()
{
    for (int i = 1; i <= nat(); ++i) {
        if (at(i).sy != sulphur || nconn(i) <= 3 || !takes(i, 0)) continue;
        int o[3] = {0, 0, 0};
        int n = 0;
        for (int k = 0; k < maxnb && n < 3; ++k) {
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
        for (int x : o)
            if (x != a) (c == 0 ? c : b) = x;
        if (!takes(a, -1) || !takes(c, 0) || !takes(b, 0)) continue;
        core::setbond(i, c, 2);
        setcf(c, 0, 4);
        core::setbond(i, b, 2);
        setcf(b, 0, 4);
        core::setbond(i, a, 1);
        setcf(a, -1, 6);
        setcf(i, 0, 0);
        for (int x : o) {
            unbarom(i, x);
            unarom(x);
        }
        unarom(i);
    }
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

}  // namespace hx::formats
