// Stereo descriptors at ring fusions: bridges closed on one side, fusions
// over one bond made cis or trans.
#include "rings/fusionster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "builder/intcoord.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/parity.h"

namespace hx::ringconf {

namespace {

int label(int a)
{
    return curmol->at(a).la;
}

int dummy = 0;

// Descriptor word of atom a in stertab.
int &desc(int a)
{
    const size_t l = static_cast<size_t>(label(a));
    if (l >= stertab.size()) {
        dummy = 0;
        return dummy;
    }
    return stertab[l][0];
}

int &mark(int a)
{
    return curmol->at(a).mark;
}

// A fusion record with its ring and its four telling atoms: first f, second
// g, second-last e, last d.
struct fusion {
    const ringrec &r;
    const fusrec &x;
    int f, g, e, d;
    fusion(const ringrec &ring, const fusrec &rec)
        : r(ring), x(rec), f(rec.atoms[0]), g(rec.atoms[1]), e(rec.atoms[rec.count - 2]), d(rec.atoms[rec.count - 1])
    {
    }
    const ringrec &p() const { return *x.partner; }
    bool passes() const { return iscisrb(r, p(), f, g) && iscisrb(r, p(), d, e); }
    bool small() const
    {
        return (r.size + p().size - x.count <= 10 || x.count > 4) && r.size < maxrsize && p().size < maxrsize;
    }
    bool strict() const
    {
        return x.count > 2 || (x.count == 2 && (builder::geoof(f) > geosp3 || builder::geoof(d) > geosp3));
    }
    int sign() const { return bridgesgn(r, p(), f, g) * bridgesgn(r, p(), d, e); }
};

// Calls fn(fusion) for every fusion record, rings and records in list order;
// stops when fn returns true.
template <class F>
bool eachfusion(F fn)
{
    for (const auto &rp : ringrecs)
        for (const fusrec &x : rp->fusion)
            if (fn(fusion(*rp, x))) return true;
    return false;
}

void atomline(const fusrec &x)
{
    tprintf("                ");
    for (int k = 0; k + 1 < x.count; ++k) tprintf("%d-", label(x.atoms[k]));
    tprintf("%d\n", label(x.atoms[x.count - 1]));
}

// A bridge that could not be closed and what its descriptors were.
struct nobridge {
    int f = 0, d = 0;
    const fusrec *x = nullptr;
    const char *kind = nullptr;
};

void nodesc(const nobridge &n)
{
    tprintf("\nERROR allcis(): No suited stereo descriptors for bridge %d- -%d (%s)\n", label(n.f), label(n.d), n.kind);
    atomline(*n.x);
}

void settle(int a)
{
    mark(a) = 1;
    if (desc(a) == 0) desc(a) = 1;
}

}  // namespace

int bridgesgn(const ringrec &r, const ringrec &p, int a, int b)
{
    const int c = ringnbr(r, a, b), d = ringnbr(p, a, b);
    if (c == noringnbr || d == noringnbr) return 1;
    return perception::stparity(label(a), label(c), label(d), label(b));
}

int iscisrb(const ringrec &r, const ringrec &p, int a, int b)
{
    const int c = ringnbr(r, a, b), d = ringnbr(p, a, b);
    if (c == noringnbr || d == noringnbr) return 1;
    return builder::islinear(label(c), label(d), label(a)) ? 0 : 1;
}

int inmany(int a)
{
    int n = 0;
    for (const ringref r : ringwalk())
        for (const int x : r)
            if (x == a) {
                n += 1;
                break;
            }
    return n > 2 ? 1 : 0;
}

int swapster(int a, int swap, int b, const ringrec &r, const ringrec &p)
{
    int &s = desc(a);
    // A five- or six-coordinate centre is inverted for this triple only.
    if (std::abs(s) > 4) {
        const int c = ringnbr(r, a, b), d = ringnbr(p, a, b);
        if (c != noringnbr && d != noringnbr) perception::invsdesc(label(a), label(c), label(d), label(b));
        return 1;
    }
    if (s != 0 && swap == 0) return 0;
    if (s != 0 && trace.r) tprintf("WARNING allcis(): Swapping stereo descriptor at atom %d\n", label(a));
    s = s == 0 ? -1 : -s;
    return 1;
}

int nearbridge(int a, int b)
{
    return eachfusion([&](const fusion &u) {
        if (u.x.count <= 2) return false;
        return (isnbr(u.f, a) && isnbr(u.d, b)) || (isnbr(u.f, b) && isnbr(u.d, a));
    });
}

namespace {

// A bicycle whose bridge can only close on one side: the records that fail
// the settling when the descriptors cannot be made to fit.
bool mustclose(const fusion &u)
{
    return u.small() && u.strict();
}

// One settling of the fusion atoms. given holds, by atom, whether its
// descriptor is still the one the molecule came with, so that a failure
// tells given descriptors from those the settling inferred.
struct settling {
    int swap = 0;
    std::vector<char> given;
    int lastcount = 0;  // count of the record of the last choice, over the whole settling
    nobridge failure;

    // A start atom: a bridgehead, preferably with a descriptor and of a
    // record of more than two shared atoms.
    int start(bool closingonly)
    {
        int choice = 0;
        eachfusion([&](const fusion &u) {
            if (!u.passes() || (mark(u.f) && mark(u.d))) return false;
            if (closingonly && !mustclose(u)) return false;
            for (int end : {u.f, u.d}) {
                if (mark(end)) continue;
                if (!(u.x.count > 2 || inmany(end))) continue;
                if (choice == 0 || desc(end) != 0 || (lastcount == 2 && u.x.count > 2)) {
                    choice = end;
                    lastcount = u.x.count;
                }
                if (lastcount > 2 && desc(choice) != 0) return true;
            }
            return false;
        });
        return choice;
    }

    void fail(const fusion &u, const char *kind)
    {
        failure = {u.f, u.d, &u.x, kind};
    }

    // Propagates the marked atoms over the fusions until nothing changes;
    // false on a bridge that cannot close.
    bool propagate(bool closingonly)
    {
        for (bool changed = true; changed;) {
            changed = false;
            bool failed = false;
            eachfusion([&](const fusion &u) {
                if (!u.passes() || (closingonly && !mustclose(u))) return false;
                const int mf = mark(u.f), md = mark(u.d);
                if (mf && md) {
                    if (mustclose(u) && u.sign() > 0) {
                        // Only descriptors the molecule came with are pre-defined.
                        const int g = given[static_cast<size_t>(u.f)] + given[static_cast<size_t>(u.d)];
                        fail(u, g == 2 ? "pre-defined" : g == 1 ? "half-defined" : "inferred");
                        failed = true;
                    }
                    return failed;
                }
                if (!mf && !md) return false;
                if (trace.r) {
                    tprintf("INFORMATION allcis(): cis-Bridge %d- -%d (aflag/stereo %d/%d %d/%d)\n", label(u.f),
                            label(u.d), mf, desc(u.f), md, desc(u.d));
                    atomline(u.x);
                }
                if (u.sign() > 0) {
                    const int end = mf ? u.d : u.f, second = mf ? u.e : u.g;
                    const int before = desc(end);
                    if (swapster(end, swap, second, u.r, u.p())) {
                        if (desc(end) != before) given[static_cast<size_t>(end)] = 0;
                    } else {
                        if (mustclose(u)) {
                            fail(u, "half-defined");
                            failed = true;
                            return true;
                        }
                        if (trace.r) {
                            tprintf("   p->size %d\n", u.x.count);
                            tprintf("   Was preset to trans configuration!\n");
                            tprintf("   (aflag/stereo %d: %d/%d %d: %d,%d)\n", label(u.f), mark(u.f), desc(u.f),
                                    label(u.d), mark(u.d), desc(u.d));
                            tprintf("   Rings %d and %d\n", u.r.number, u.p().number);
                        }
                    }
                }
                settle(u.f);
                settle(u.d);
                changed = true;
                return false;
            });
            if (failed) return false;
        }
        return true;
    }

    // Chooses start atoms and propagates them until every fusion atom is
    // settled; closingonly limits both to the bicycles that must close.
    bool run(bool closingonly)
    {
        for (int choice; (choice = start(closingonly)) != 0;) {
            mark(choice) = 1;
            if (!propagate(closingonly)) return false;
        }
        return true;
    }
};

// The descriptors of the working copy's atoms, to start a second settling
// from those the molecule came with.
struct keptdesc {
    std::vector<int> labels;
    std::vector<std::array<int, 7>> tab;
    std::vector<std::array<signed char, 20>> tri;

    keptdesc()
    {
        for (int i = 1; i <= curmol->nat; ++i) {
            const int l = label(i);
            if (l < 0) continue;
            const size_t u = static_cast<size_t>(l);
            labels.push_back(l);
            tab.push_back(u < stertab.size() ? stertab[u] : std::array<int, 7>{});
            tri.push_back(u < stertri.size() ? stertri[u] : std::array<signed char, 20>{});
        }
    }
    void restore() const
    {
        for (size_t k = 0; k < labels.size(); ++k) {
            const size_t u = static_cast<size_t>(labels[k]);
            if (u < stertab.size()) stertab[u] = tab[k];
            if (u < stertri.size()) stertri[u] = tri[k];
        }
    }
};

void clearmarks()
{
    for (int i = 1; i <= curmol->nat; ++i) mark(i) = 0;
}

}  // namespace

int allcis(int swap)
{
    const keptdesc kept;
    settling s;
    s.swap = swap;
    s.given.assign(static_cast<size_t>(curmol->nat) + 1, 0);
    for (int i = 1; i <= curmol->nat; ++i) s.given[static_cast<size_t>(i)] = desc(i) != 0;
    const std::vector<char> given = s.given;
    clearmarks();
    if (!s.run(false)) {
        // A bridge that cannot close between two given descriptors is the
        // input's fault: it is the one reported when no other order helps.
        const nobridge first = s.failure;
        const bool bothgiven = s.given[static_cast<size_t>(first.f)] && s.given[static_cast<size_t>(first.d)];
        // Otherwise the settling may have closed a cage the wrong way round
        // by fixing its fused bonds cis before its bridges were reached.
        // Start again from the descriptors given: the bridges that must
        // close first, the fused bonds after them.
        kept.restore();
        s = settling{};
        s.swap = swap;
        s.given = given;
        clearmarks();
        if (!s.run(true) || !s.run(false)) {
            nodesc(bothgiven ? first : s.failure);
            return 0;
        }
    }
    for (int i = 1; i <= curmol->nat; ++i)
        if (!mark(i) && core::nconn(i) > 2) return 1;
    return 2;
}

void alltrans()
{
    for (int i = 1; i <= curmol->nat; ++i) mark(i) = 0;
    eachfusion([&](const fusion &u) {
        if (u.x.count != 2) return false;
        const int a = u.f, b = u.d;
        const int s = u.r.size, n = u.p().size;
        const bool cis = s == 3 || n == 3 || s + n <= 10 || (s + n == 11 && (s <= 4 || n <= 4)) ||
                         (s + n == 11 && nearbridge(a, b));
        if (!mark(a) && !mark(b)) {
            const int x = bridgesgn(u.r, u.p(), a, b), y = bridgesgn(u.r, u.p(), b, a);
            if (trace.r) tprintf("INFORMATION alltrans(): %s %d-%d\n", cis ? "CIS" : "TRANS", label(a), label(b));
            if ((!cis && x * y < 0) || (cis && x * y > 0))
                if (!swapster(a, 0, a, u.r, u.p())) swapster(b, 0, b, u.r, u.p());
        }
        settle(a);
        settle(b);
        return false;
    });
}

}  // namespace hx::ringconf
