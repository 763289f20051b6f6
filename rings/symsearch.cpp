// Symbolic conformer search: candidate lists, the depth-first combination of
// one candidate per ring, and the passes of growing tolerance.
#include "rings/symsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "core/clock.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "rings/symconf.h"
#include "rings/templates.h"

namespace hx::ringconf {

namespace {

constexpr long hardlimit = 100000;   // ms of one search at most without a user time-out
constexpr long quicklimit = 10001;   // ms after which a pass stops once it has ten conformers
// Search steps (iterations of a search, combinations offered to the store)
// between readings of the processor clock: a reading is a system call that
// costs as much as a hundred steps, and this many steps still take well under
// a millisecond.
constexpr long clockstep = 4096;

// Processor time of the current pass, read every clockstep steps.
struct {
    long last = 0, total = 0, steps = 0;
    void start()
    {
        core::clockms(&last, 1);
        total = steps = 0;
    }
    void step()
    {
        if (++steps % clockstep == 0) total += core::clockms(&last, 1);
    }
} passclock;

ringrec &cur()
{
    return *ringrecs[ringcur];
}

bool lastring()
{
    return ringcur + 1 >= ringrecs.size();
}

}  // namespace

int usertimeout()
{
    return drvopt.toon && core::clockms(&t0rec, 0) > drvopt.timeout ? 1 : 0;
}

int ringgamma(const ringrec &r)
{
    const int n = r.size;
    int g = 0;
    for (int i = 0; i < n; ++i) {
        if (r.planarb[i] != rbfree || r.planarb[(i + n - 1) % n] != rbfree) {
            g += 3;
            continue;
        }
        const int t = builder::geoof(r.members[i]);
        g += (t == 3 && n == 5) || (t == 6 && n <= 5) ? 3 : 4;
    }
    if (n == 5 && g > 18) g = 20;
    return g;
}

int alltempl()
{
    for (auto &rp : ringrecs) {
        ringrec &r = *rp;
        r.gamma = ringgamma(r);
        r.cands.clear();
        for (int i = 0; i < ntmpl; ++i) {
            const tmpl &t = tmpls[i];
            if (t.size != r.size || (t.stars > 0 && !r.fused)) continue;
            for (const tahnode *v = t.hashes; v != nullptr; v = v->next) addcand(r, t, *v);
        }
        if (r.cands.empty()) {
            tprintf("\nERROR alltempl(): Missing ring template for ");
            for (int k = 0; k < r.size; ++k) tprintf("%d ", r.ids[k]);
            tprintf("\n");
            return 0;
        }
        // Ascending score; among equal scores fewer stars first and, among
        // equal stars, the later candidate first: the order that inserting
        // each before the first greater one (or equal one with as many stars
        // or more) gives.
        std::reverse(r.cands.begin(), r.cands.end());
        std::stable_sort(r.cands.begin(), r.cands.end(), [](const tmplcand &x, const tmplcand &y) {
            return x.score != y.score ? x.score < y.score : x.t->stars < y.t->stars;
        });
        r.cursor = 0;
    }
    return 1;
}

void addcand(ringrec &r, const tmpl &t, const tahnode &variant)
{
    int violations = 0;
    for (int k = 0; k < r.size; ++k) {
        const int a = std::abs(variant.ta[k]);
        if ((r.planarb[k] == rbcis && a > 5) || (r.planarb[k] == rbtrans && a < 150)) violations += 1;
    }
    tmplcand c;
    c.t = &t;
    c.variant = &variant;
    c.gdiff = std::abs(t.gamma - r.gamma);
    c.score = (violations + c.gdiff) * 1000 + t.energy;
    r.cands.push_back(c);
}

void dropdupc()
{
    for (auto &rp : ringrecs) {
        std::vector<tmplcand> &list = rp->cands;
        const int n = rp->size;
        std::vector<tmplcand> kept;
        for (const tmplcand &c : list) {
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const tmplcand &k) {
                return std::equal(c.variant->ta, c.variant->ta + n, k.variant->ta);
            });
            if (!seen) kept.push_back(c);
        }
        list.swap(kept);
        rp->cursor = 0;
    }
}

int rcfilter()
{
    ringrec &r = cur();
    for (; r.cursor < r.cands.size(); ++r.cursor) {
        const tmplcand &c = r.cands[r.cursor];
        if (shortlist && (c.gdiff > 1 || c.score > (r.size < maxrsize ? 100 : 200))) continue;
        std::copy(c.variant->ta, c.variant->ta + r.size, r.ta);
        return 1;
    }
    return 0;
}

int rcnext()
{
    ringrec &r = cur();
    if (r.cursor >= r.cands.size()) return 0;
    r.cursor += 1;
    return rcfilter();
}

int rcback()
{
    if (ringcur == 0) return 0;
    ringrec &r = cur();
    if (r.state == 1 || r.fusion.empty()) {
        ringcur -= 1;
        return 1;
    }
    // A fresh fused ring without a fitting candidate: back to the ring that
    // constrains it.
    const ringrec *p = r.fusion.front().partner;
    for (size_t i = 0; i < ringrecs.size(); ++i)
        if (ringrecs[i].get() == p) ringcur = i;
    return 1;
}

int rcdown()
{
    cur().state = 1;
    if (lastring()) return 0;
    ringcur += 1;
    ringrec &n = cur();
    maxdepth = std::max(maxdepth, n.number);
    n.state = 0;
    n.cursor = 0;
    return 1;
}

int rccompat()
{
    const ringrec &r = cur();
    const double half = taerr / 2.0;
    for (int k = 0; k < r.size; ++k) {
        const int t = r.ta[k], a = std::abs(t);
        const int cls = r.planarb[k];
        if (cls == rbcis && taerr < 45 && a > half) return 0;
        if (cls == rbtrans && a < 150) return 0;
        if (cls == rbeither && taerr < 45 && a > half && a < 150) return 0;
        if (r.partta[k] == nullptr) continue;
        const int p = *r.partta[k], o = r.taoff[k];
        if (a < 5 && std::abs(o) < 15 && std::abs(p) < 5) continue;
        if (std::abs(builder::normdeg(t - p - o)) > taerr) return 0;
    }
    return 1;
}

int ringconf(int first)
{
    const long entry = passclock.total;
    if (!first)
        while (!rcnext())
            if (!rcback()) return 0;
    for (;;) {
        passclock.step();
        if (usertimeout() || (!drvopt.toon && passclock.total - entry > hardlimit)) break;
        while (!rccompat())
            while (!rcnext())
                if (!rcback()) return 0;
        if (!rcdown()) return 1;
        if (!rcfilter() && !rcnext()) return 0;
    }
    if (drvopt.toon) tprintf("ERROR ringconf(): Time out\n");
    else if (trace.r) tprintf("ERROR ringconf(): Hard wired time out\n");
    return 0;
}

int genconf()
{
    ringcur = 0;
    maxdepth = 0;
    ringrec &r0 = cur();
    r0.state = 1;
    r0.cursor = 0;
    emptyconfs();
    int i = 1;
    passclock.start();
    bool timedout = false;
    if (rcfilter() && ringconf(1)) {
        if (storeconf(i)) i += 1;
        for (;;) {
            if (i >= maxsymc || !ringconf(0)) break;
            if (storeconf(i)) i += 1;
            passclock.step();
            const long total = passclock.total;
            if (drvopt.toon ? usertimeout() : !(total <= hardlimit && (i <= 10 || total < quicklimit))) {
                timedout = true;
                break;
            }
        }
    }
    if (timedout && trace.r) tprintf("WARNING genconf(): Time out\n");
    if (trace.r) {
        tprintf("\nINFORMATION genconf(): %d symbolic conformer(s) generated (before energy cut-off, max. %d)\n", i - 1,
                maxsymc);
        if (i == 1) tprintf("           Max. search depth: %d\n", maxdepth);
    }
    return i - 1;
}

int searchpasses(bool &timedout)
{
    timedout = false;
    int found = 0;
    for (int i = 0; i < 5 && found == 0; ++i) {
        if (usertimeout()) {
            tprintf("ERROR ringfrag(): Time out\n");
            timedout = true;
            break;
        }
        taerr = passes[i].taerr;
        shortlist = passes[i].shortlist;
        if (i == 2) dropdupc();
        if (trace.r) {
            tprintf("\nINFORMATION ringfrag(): TAERR: %d\n", taerr);
            if (!shortlist) tprintf("INFORMATION ringfrag(): extended template list\n");
        }
        found = genconf();
    }
    return found;
}

}  // namespace hx::ringconf
