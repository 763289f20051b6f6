// Symbolic conformer search: candidate lists, the depth-first combination of
// one candidate per ring, and the passes of growing tolerance.
#include "rings/symsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
    return core::timeup();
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

namespace {

// A ring bond's torsion t against the bond's class.
bool classfits(int t, int cls)
{
    const double half = taerr / 2.0;
    const int a = std::abs(t);
    if (cls == rbcis && taerr < 45 && a > half) return false;
    if (cls == rbtrans && a < 150) return false;
    if (cls == rbeither && taerr < 45 && a > half && a < 150) return false;
    return true;
}

// A fused ring bond's torsion t against the partner's torsion p of the
// same bond, with the bond's offset o.
bool partnerfits(int t, int p, int o)
{
    if (std::abs(t) < 5 && std::abs(o) < 15 && std::abs(p) < 5) return true;
    return std::abs(builder::normdeg(t - p - o)) <= taerr;
}

bool inshortlist(const ringrec &r, const tmplcand &c)
{
    return !(shortlist && (c.gdiff > 1 || c.score > (r.size < maxrsize ? 100 : 200)));
}

}  // namespace

int rcfilter()
{
    ringrec &r = cur();
    for (; r.cursor < r.cands.size(); ++r.cursor) {
        const tmplcand &c = r.cands[r.cursor];
        if (!inshortlist(r, c)) continue;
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
    for (int k = 0; k < r.size; ++k) {
        if (!classfits(r.ta[k], r.planarb[k])) return 0;
        if (r.partta[k] != nullptr && !partnerfits(r.ta[k], *r.partta[k], r.taoff[k])) return 0;
    }
    return 1;
}

namespace {

// The walk state beyond the ring cursors. Four kinds of work are left out,
// none of which can change what the search finds or in which order:
// - Blame. A candidate that misfits a partner ring's torsion is blamed on
//   that ring; a ring whose candidates are used up hands its blame on and
//   the search goes back to the latest ring blamed, past rings whose choice
//   cannot mend the misfit.
// - Refusals. A fused ring on a starred template whose twin a stored
//   conformer used with the same torsion signs makes the store refuse every
//   combination with it; as nothing is stored meanwhile, the store stays as
//   it is, and none of those combinations is walked.
// - Dead ends. The rings from L on see the earlier rings only through the
//   torsions their fused bonds are tied to, so when the search leaves ring L
//   without a complete combination found since it came to L, those torsions
//   are a dead end for L, and a later visit with the same ones is skipped.
//   A dead end that rests on refusals holds while the store only grows; one
//   dropped from the full store ends such dead ends.
// - Look-ahead. A candidate that leaves a later ring tied to it no
//   candidate that fits the rings chosen so far is not taken.
// The complete combinations still come in the order of a plain depth-first
// walk over the candidate lists.
constexpr size_t maxdeadbytes = size_t{32} << 20;  // memory of the dead ends of a pass at most

struct walkstate {
    size_t n = 0, words = 0;
    std::vector<uint64_t> bits;   // earlier rings to blame, per ring
    std::vector<char> all;        // every earlier ring to blame (after a complete combination)
    std::vector<int> partner;     // ring of the partner torsion of each ring bond, -1 when none
    std::vector<char> found;      // a complete combination found since the search came to the ring
    // Per ring L: the torsion slots of earlier rings that rings L.. are tied
    // to, the earlier rings they belong to, and the dead ends seen.
    std::vector<std::vector<const int *>> ties;
    std::vector<uint64_t> tiedrings;
    std::vector<std::unordered_set<std::string>> dead, deadref;  // the latter rest on refusals
    std::vector<long> refmark;    // refusals counted when the search came to the ring
    long nref = 0;
    size_t ndead = 0;                       // bytes of the dead ends kept, roughly
    static constexpr size_t deadcost = 64;  // bytes of a dead end beside its key
    std::string key;
    // Look-ahead: per ring, the candidates that pass the short list and the
    // ring's own bond classes (bit c for candidate c), its fused bonds with
    // their partner rings, and the later rings tied to it; per fused bond
    // and partner torsion, the candidates that fit it (filled when asked).
    std::vector<std::vector<uint64_t>> own;
    std::vector<std::vector<std::pair<int, size_t>>> tiedbonds;
    std::vector<std::vector<size_t>> later;
    std::vector<std::unordered_map<int, std::vector<uint64_t>>> fits;
    std::vector<uint64_t> dom;

    void setup()
    {
        n = ringrecs.size();
        words = (n + 63) / 64;
        bits.assign(n * words, 0);
        all.assign(n, 0);
        found.assign(n, 0);
        partner.assign(n * maxrsize, -1);
        std::unordered_map<const int *, std::pair<int, int>> owner;
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < maxrsize; ++k) owner.emplace(&ringrecs[i]->ta[k], std::pair{static_cast<int>(i), k});
        ties.assign(n, {});
        tiedrings.assign(n * words, 0);
        dead.assign(n, {});
        deadref.assign(n, {});
        refmark.assign(n, 0);
        nref = 0;
        ndead = 0;
        // The slots of rings before L tied from rings L.., gathered from the
        // last ring up: a ring's own slots leave when the walk up reaches it.
        std::vector<std::pair<int, int>> alive;  // (ring, bond)
        std::unordered_set<long> seen;
        for (size_t l = n; l-- > 0;) {
            for (int k = 0; k < maxrsize; ++k) {
                const int *p = ringrecs[l]->partta[k];
                if (p == nullptr) continue;
                const auto it = owner.find(p);
                // A partner outside the records cannot be told apart: it
                // is blamed like every earlier ring and ties nothing.
                if (it == owner.end() || static_cast<size_t>(it->second.first) >= l) {
                    partner[l * maxrsize + static_cast<size_t>(k)] = -2;
                    continue;
                }
                partner[l * maxrsize + static_cast<size_t>(k)] = it->second.first;
                if (seen.insert(static_cast<long>(it->second.first) * maxrsize + it->second.second).second)
                    alive.push_back(it->second);
            }
            std::erase_if(alive, [l](const std::pair<int, int> &s) { return static_cast<size_t>(s.first) >= l; });
            for (const auto &[ring, bond] : alive) {
                ties[l].push_back(&ringrecs[static_cast<size_t>(ring)]->ta[bond]);
                tiedrings[l * words + static_cast<size_t>(ring) / 64] |= uint64_t{1} << (ring % 64);
            }
        }
    }
    void setupahead()
    {
        own.assign(n, {});
        tiedbonds.assign(n, {});
        later.assign(n, {});
        fits.assign(n * maxrsize, {});
        for (size_t f = 0; f < n; ++f) {
            const ringrec &r = *ringrecs[f];
            std::vector<uint64_t> &m = own[f];
            m.assign((r.cands.size() + 63) / 64, 0);
            for (size_t c = 0; c < r.cands.size(); ++c) {
                bool ok = inshortlist(r, r.cands[c]);
                for (int k = 0; k < r.size && ok; ++k) ok = classfits(r.cands[c].variant->ta[k], r.planarb[k]);
                if (ok) m[c / 64] |= uint64_t{1} << (c % 64);
            }
            for (int k = 0; k < r.size; ++k) {
                const int p = partner[f * maxrsize + static_cast<size_t>(k)];
                if (p < 0) continue;
                tiedbonds[f].emplace_back(k, static_cast<size_t>(p));
                auto &l = later[static_cast<size_t>(p)];
                if (std::find(l.begin(), l.end(), f) == l.end()) l.push_back(f);
            }
        }
    }
    // The candidates of ring f that fit the partner torsion p at bond k.
    const std::vector<uint64_t> &fitsof(size_t f, int k, int p)
    {
        const ringrec &r = *ringrecs[f];
        std::vector<uint64_t> &b = fits[f * maxrsize + static_cast<size_t>(k)][p];
        if (!b.empty()) return b;
        b.assign((r.cands.size() + 63) / 64, 0);
        for (size_t c = 0; c < r.cands.size(); ++c)
            if (partnerfits(r.cands[c].variant->ta[k], p, r.taoff[k])) b[c / 64] |= uint64_t{1} << (c % 64);
        return b;
    }
    // false when a later ring tied to ring r has no candidate left that fits
    // the rings up to r; r is then blamed on that ring's other partners.
    bool ahead(size_t r)
    {
        for (size_t f : later[r]) {
            dom = own[f];
            for (const auto &[k, p] : tiedbonds[f]) {
                if (p > r) continue;
                const std::vector<uint64_t> &b = fitsof(f, k, *ringrecs[f]->partta[k]);
                for (size_t w = 0; w < dom.size(); ++w) dom[w] &= b[w];
            }
            if (std::any_of(dom.begin(), dom.end(), [](uint64_t w) { return w != 0; })) continue;
            for (const auto &[k, p] : tiedbonds[f])
                if (p < r) blameone(r, p);
            return false;
        }
        return true;
    }
    bool ready() const { return n == ringrecs.size() && all.size() == n; }
    uint64_t *of(size_t r) { return &bits[r * words]; }
    void enter(size_t r)
    {
        std::fill(of(r), of(r) + words, 0);
        all[r] = 0;
        found[r] = 0;
        refmark[r] = nref;
    }
    void blameone(size_t r, size_t culprit) { of(r)[culprit / 64] |= uint64_t{1} << (culprit % 64); }
    // The latest ring to blame for r; -1 when none.
    long latest(size_t r)
    {
        if (all[r]) return static_cast<long>(r) - 1;
        const uint64_t *b = of(r);
        for (size_t w = words; w-- > 0;)
            if (b[w] != 0) return static_cast<long>(w * 64 + 63 - static_cast<size_t>(__builtin_clzll(b[w])));
        return -1;
    }
    // The blame of r moves to h, the ring the search returns to.
    void handon(size_t r, size_t h)
    {
        if (all[r]) all[h] = 1;
        uint64_t *b = of(r), *t = of(h);
        for (size_t w = 0; w < words; ++w) t[w] |= b[w];
        t[h / 64] &= ~(uint64_t{1} << (h % 64));
    }
    const std::string &keyof(size_t l)
    {
        key.clear();
        for (const int *p : ties[l]) {
            const auto v = static_cast<uint16_t>(*p);
            key.push_back(static_cast<char>(v & 0xff));
            key.push_back(static_cast<char>(v >> 8));
        }
        return key;
    }
    // The search leaves ring l for an earlier one.
    void leave(size_t l)
    {
        if (found[l] || ndead >= maxdeadbytes) return;
        auto &set = nref != refmark[l] ? deadref[l] : dead[l];
        if (set.insert(keyof(l)).second) ndead += key.size() + deadcost;
    }
    // A conformer dropped from the full store: refusals may no longer hold.
    void dropped()
    {
        for (auto &set : deadref) {
            for (const std::string &k : set) ndead -= k.size() + deadcost;
            set.clear();
        }
    }
    // 1 when coming to ring l with the torsions as they stand is a known
    // dead end; the ring before it is then blamed on the rings tied.
    bool deadend(size_t l)
    {
        if (dead[l].empty() && deadref[l].empty()) return false;
        keyof(l);
        if (dead[l].find(key) == dead[l].end()) {
            if (deadref[l].find(key) == deadref[l].end()) return false;
            nref += 1;
        }
        uint64_t *b = of(l - 1);
        const uint64_t *t = &tiedrings[l * words];
        for (size_t w = 0; w < words; ++w) b[w] |= t[w];
        b[(l - 1) / 64] &= ~(uint64_t{1} << ((l - 1) % 64));
        return true;
    }
} walk;

// rccompat of the current ring, blaming the earliest partner ring whose
// torsion the candidate misfits; a candidate that breaks its own bond
// classes fails whatever the other rings hold.
bool compatible()
{
    const ringrec &r = cur();
    int culprit = -1;
    for (int k = 0; k < r.size; ++k) {
        if (!classfits(r.ta[k], r.planarb[k])) return false;
        if (r.partta[k] == nullptr || partnerfits(r.ta[k], *r.partta[k], r.taoff[k])) continue;
        const int who = walk.partner[ringcur * maxrsize + static_cast<size_t>(k)];
        if (who < 0) {
            walk.all[ringcur] = 1;
            return false;
        }
        if (culprit < 0 || who < culprit) culprit = who;
    }
    if (culprit >= 0) {
        walk.blameone(ringcur, static_cast<size_t>(culprit));
        return false;
    }
    if (r.fused && r.cursor < r.cands.size() && r.cands[r.cursor].t->stars > 0 &&
        twinused(ringcur, r.cands[r.cursor].t, r.ta, nullptr)) {
        walk.nref += 1;
        return false;
    }
    return lastring() || (walk.ahead(ringcur) && !walk.deadend(ringcur + 1));
}

// Back from the current ring, whose candidates are used up, to the latest
// ring to blame; false when none is (no combination is left).
bool backjump()
{
    if (ringcur == 0) return false;
    const long h = walk.latest(ringcur);
    if (h < 0) return false;
    walk.handon(ringcur, static_cast<size_t>(h));
    for (size_t l = ringcur; l > static_cast<size_t>(h); --l) walk.leave(l);
    ringcur = static_cast<size_t>(h);
    return true;
}

bool down()
{
    if (!rcdown()) {
        // A complete combination: every ring is to blame for what follows,
        // so the walk after it goes back ring by ring.
        std::fill(walk.all.begin(), walk.all.end(), 1);
        std::fill(walk.found.begin(), walk.found.end(), 1);
        return false;
    }
    walk.enter(ringcur);
    return true;
}

}  // namespace

int ringconf(int first)
{
    const long entry = passclock.total;
    // A first call starts a fresh walk; a later one goes on with its own.
    if (first || !walk.ready()) {
        walk.setup();
        walk.setupahead();
        if (!first) std::fill(walk.all.begin(), walk.all.end(), 1);
    }
    if (!first)
        while (!rcnext())
            if (!backjump()) return 0;
    for (;;) {
        passclock.step();
        if (usertimeout() || (!drvopt.toon && passclock.total - entry > hardlimit)) break;
        while (!compatible())
            while (!rcnext())
                if (!backjump()) return 0;
        if (!down()) return 1;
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
    // Offers the combination found; a conformer dropped from the full store
    // is told to the walk.
    const auto offer = [&i] {
        const size_t before = symconfs.size();
        if (!storeconf(i)) return;
        i += 1;
        if (symconfs.size() <= before) walk.dropped();
    };
    if (rcfilter() && ringconf(1)) {
        offer();
        for (;;) {
            if (i >= maxsymc || !ringconf(0)) break;
            offer();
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
