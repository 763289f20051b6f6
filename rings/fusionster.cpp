// Stereo descriptors at ring fusions: bridges closed on one side, fusions
// over one bond made cis or trans.
#include "rings/fusionster.h"

#include <algorithm>
#include <cstdlib>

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

void nodesc(const fusion &u, const char *kind)
{
    tprintf("\nERROR allcis(): No suited stereo descriptors for bridge %d- -%d (%s)\n", label(u.f), label(u.d), kind);
    atomline(u.x);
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

int allcis(int swap)
{
    for (int i = 1; i <= curmol->nat; ++i) mark(i) = 0;
    int lastcount = 0;  // count of the record of the last choice, over the whole call
    for (;;) {
        // A start atom: a bridgehead, preferably with a descriptor and of a
        // record of more than two shared atoms.
        int choice = 0;
        eachfusion([&](const fusion &u) {
            if (!u.passes() || (mark(u.f) && mark(u.d))) return false;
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
        if (choice == 0) break;
        mark(choice) = 1;

        // Propagate over the fusions until nothing changes.
        for (bool changed = true; changed;) {
            changed = false;
            int failed = 0;
            eachfusion([&](const fusion &u) {
                if (!u.passes()) return false;
                const int mf = mark(u.f), md = mark(u.d);
                if (mf && md) {
                    if (u.small() && u.strict() && u.sign() > 0) {
                        nodesc(u, "pre-defined");
                        failed = 1;
                        return true;
                    }
                    return false;
                }
                if (!mf && !md) return false;
                if (trace.r) {
                    tprintf("INFORMATION allcis(): cis-Bridge %d- -%d (aflag/stereo %d/%d %d/%d)\n", label(u.f),
                            label(u.d), mf, desc(u.f), md, desc(u.d));
                    atomline(u.x);
                }
                if (u.sign() > 0) {
                    const int end = mf ? u.d : u.f, second = mf ? u.e : u.g;
                    if (!swapster(end, swap, second, u.r, u.p())) {
                        if (u.small() && u.strict()) {
                            nodesc(u, "half-defined");
                            failed = 1;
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
            if (failed) return 0;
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
