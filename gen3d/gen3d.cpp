// The 3D generation driver: the isomer list of a record, the build of each
// isomer fragment by fragment, the energy-ordered combination of the ring
// conformations of its pieces, the build, refinement, check and store of
// each conformation, and the output of the stored conformations.
#include "gen3d/gen3d.h"
#include "gen3d/ringsystems.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "builder/bondang.h"
#include "builder/fragments.h"
#include "gen3d/refine.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/matcon.h"
#include "builder/orient.h"
#include "builder/prepgeom.h"
#include "builder/quality.h"
#include "builder/splitmol.h"
#include "core/callstate.h"
#include "core/clock.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/memory.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/textcopy.h"
#include "core/trace.h"
#include "perception/prepare.h"
#include "perception/ringperception.h"
#include "perception/stergen.h"

namespace hx::gen3d {

using namespace builder;  // the lower builder whose tables and routines this driver runs

namespace {

// Past the user time limit of the record: says so, and the record fails.
bool timecut()
{
    if (!core::timeup()) return false;
    tprintf("ERROR gen3d(): Time out\n");
    return true;
}

constexpr int maxcache = 1000;     // combinations kept at most
constexpr long maxwalk = 100000;   // combinations looked at at most
constexpr int reportstep = 20;     // progress line after this many stored conformations

static_assert(sizeof(unsigned long) >= 8, "combination counts need 64 bits");

// One combination of ring conformations, one per piece.
struct combnode {
    std::vector<const pconf *> choice;
    int serial;
};
// Sorted by total energy; equal totals keep their order of arrival.
using combcache = std::multimap<double, combnode>;

// The choice that gen3dconf builds.
std::vector<const pconf *> curchoice;

// Isomers of the current record.
struct isonode {
    int index;
    mol *m;
};
std::vector<isonode> isolist;

void freeisolist()
{
    for (isonode &n : isolist) core::freemol(n.m);
    isolist.clear();
}

// The conformations of every piece, in list order.
std::vector<std::vector<const pconf *>> piececonfs()
{
    std::vector<std::vector<const pconf *>> lists(static_cast<size_t>(std::max(nrsys, 0)));
    for (size_t i = 0; i < lists.size() && i < rsystab.size(); ++i)
        for (const pconf *c = rsystab[i].confs; c != nullptr; c = c->next) lists[i].push_back(c);
    return lists;
}

// A product that stays at its largest value instead of wrapping around.
unsigned long satmul(unsigned long a, unsigned long b)
{
    if (a != 0 && b > ULONG_MAX / a) return ULONG_MAX;
    return a * b;
}

// A new, empty store of finished conformations.
void newstore()
{
    freeconf();
    confde.clear();
    nconf = 0;
}

// Cache limit for mc conformations.
size_t cachelimit()
{
    const long mc = std::max(drvopt.mc, 0);
    return static_cast<size_t>(std::min(10L * mc, static_cast<long>(maxcache)));
}

void cacheins(combcache &cache, std::vector<const pconf *> choice)
{
    double total = 0.0;
    for (const pconf *c : choice) total += c->energy;
    const int serial = static_cast<int>(cache.size()) + 1;
    cache.emplace(total, combnode{std::move(choice), serial});
    if (cache.size() > cachelimit()) cache.erase(std::prev(cache.end()));
}

// Builds the cached combinations in order while the store has room; an
// empty store is released.
void buildcache(combcache &cache)
{
    if (drvopt.rc) tprintf("INFORMATION gen3d(): %d conformation(s) cached\n", static_cast<int>(cache.size()));
    const double best = cache.empty() ? 0.0 : cache.begin()->first;
    for (const auto &[total, node] : cache) {
        if (nconf >= drvopt.mc) break;
        // Past the user time limit the conformations built so far stand.
        if (nconf > 0 && core::timeup()) break;
        curchoice = node.choice;
        gen3dconf(node.serial, total - best);
    }
    curchoice.clear();
    if (nconf == 0) freeconf();
    cache.clear();
}

// The bond and ring lists of curmol, after a build that left those of
// another molecule.
void relist()
{
    core::bondlist();
    perception::ringset(1);
}

// Builds the pieces of the prepared structure and the conformations of
// their combinations; 1 when a model (with rc, a conformation) was stored.
int buildcombined()
{
    if (!buildpieces()) {
        tprintf("ERROR gen3d(): Unable to build a 3D structure\n");
        return 0;
    }
    if (timecut()) return 0;
    if (drvopt.sc)
        combconfs();
    else
        combconf();
    if (drvopt.rc) {
        if (nconf == 0) return 0;
        tprintf("INFORMATION gen3d(): %d conformation(s) generated\n", nconf);
        if (nconf <= 100) confstat[nconf] += 1;
        return 1;
    }
    if (nconf == 0) return 0;
    xyz = confxyz[0];
    freeconf();
    confstat[1] += 1;
    return 1;
}

}  // namespace

int gen3d()
{
    if (drvopt.no3d) {
        // Conformations of an earlier record must not be written for this one.
        freeconf();
        return 1;
    }
    nhadd = 0;
    if (curmol == nullptr) return 0;
    if (curmol->nfrag < 2) return gen3d1();
    const int rc = drvopt.rc;
    if (rc) {
        tprintf("ERROR gen3d(): No generation of multiple conformations for multiple fragments\n");
        drvopt.rc = 0;
    }
    const int r = gen3dfrag();
    drvopt.rc = rc;
    return r;
}

int gen3d1()
{
    tprintf("   %d atoms\n", curmol->nat);
    freeconf();
    // The size is tested before the copy with hydrogens is made: a structure
    // far beyond the limit would take the memory of the machine first.
    const long total = curmol->nat + (drvopt.addh ? core::addhcount() : 0);
    if (total > maxbuildatoms) {
        tprintf("ERROR gen3d(): %ld atoms, more than a 3D build can hold (%d)\n", total, maxbuildatoms);
        freework();
        return 0;
    }
    mol *kept = nullptr;
    if (drvopt.addh) {
        kept = curmol;
        curmol = core::dupmol(kept);
        nhadd += addhkeep();
    }
    perception::perceive(curmol);
    prepgeom();
    xyz.clear();
    const int ok = buildcombined();
    freepieces();
    freework();
    if (kept != nullptr) {
        if (drvopt.nowh) {
            core::freemol(curmol);
            curmol = kept;
            // The heavy atoms come first: their rows serve the kept molecule.
            if (xyz.size() > static_cast<size_t>(curmol->nat)) xyz.resize(static_cast<size_t>(curmol->nat));
            relist();
        } else {
            core::freemol(kept);
        }
    }
    return ok;
}

int gen3dfrag()
{
    mol *kept = curmol;
    const long total = kept->nat + (drvopt.addh ? core::addhcount() : 0);
    if (total > maxrecordatoms) {
        tprintf("ERROR gen3d(): %ld atoms in %d fragments, more than a 3D build can hold (%d)\n", total, kept->nfrag,
                maxrecordatoms);
        return 0;
    }
    std::vector<vec3> wholexyz;
    std::vector<vec2> wholexy;
    wholexyz.swap(xyz);
    wholexy.swap(xy);
    const int nf = kept->nfrag;
    // One fragment copy at a time, released after its build: a record of
    // many fragments holds its own atoms a few times, not once per fragment.
    // With hydrogens to write, the built fragments are joined as they come;
    // otherwise their rows go to the rows of the kept molecule.
    const bool join = drvopt.addh && !drvopt.nowh;
    mol *joined = join ? core::newmol(0) : nullptr;
    std::vector<vec3> built;
    if (!join) built.assign(static_cast<size_t>(std::max(kept->nat, 0)), vec3{0.0, 0.0, 0.0});
    std::vector<int> joinedat;  // first row of each fragment in joined
    // The statistics count the record once, not once per fragment.
    const unsigned long onecount = confstat[1];
    int ok = 1;
    for (int i = 1; i <= nf; ++i) {
        const size_t f = static_cast<size_t>(i - 1);
        const int first = f < kept->ffirst.size() ? kept->ffirst[f] : 1;
        const int last = f < kept->flast.size() ? kept->flast[f] : 0;
        // Past the user time limit the record has failed: the fragments
        // left are not built (nor copied).
        if (!ok && core::timeup()) break;
        curmol = kept;
        curmol = fragpart(i);
        auto rows = [&](const auto &whole, auto &part) {
            part.clear();
            if (whole.empty() || first < 1 || last < first || static_cast<size_t>(last) > whole.size()) return;
            part.assign(whole.begin() + (first - 1), whole.begin() + last);
        };
        rows(wholexyz, xyz);
        rows(wholexy, xy);
        tprintf("   fragment %d: ", i);
        const bool fragok = gen3d1() != 0;
        if (!fragok) ok = 0;
        // Rows of this fragment in the molecule that is written.
        const int at = join ? joined->nat + 1 : first;
        const int upto = join ? joined->nat + curmol->nat : std::min(last, kept->nat);
        if (join) {
            joinedat.push_back(at);
            core::appendmol(joined, curmol);
            if (ok) built.resize(static_cast<size_t>(joined->nat), vec3{0.0, 0.0, 0.0});
        }
        if (ok && fragok)
            for (int a = std::max(at, 1); a <= upto && static_cast<size_t>(a - at) < xyz.size(); ++a)
                built[static_cast<size_t>(a - 1)] = xyz[static_cast<size_t>(a - at)];
        if (!ok) std::vector<vec3>().swap(built);
        core::freemol(curmol);
        curmol = nullptr;
        xyz.clear();
        xy.clear();
    }
    confstat[1] = onecount + (ok ? 1 : 0);
    if (join && nhadd > 0) {
        core::freemol(kept);
        curmol = joined;
        // Each fragment came labelled by its own positions; the model's
        // labels are its positions, as after the build of one fragment.
        core::setlabel();
    } else {
        if (join && ok) {
            // No hydrogens came: the kept molecule is written, its fragments
            // at their own bounds.
            std::vector<vec3> rows(static_cast<size_t>(std::max(kept->nat, 0)), vec3{0.0, 0.0, 0.0});
            for (size_t f = 0; f < joinedat.size() && f < kept->ffirst.size() && f < kept->flast.size(); ++f) {
                const int first = kept->ffirst[f];
                const int last = std::min(kept->flast[f], kept->nat);
                const int end = f + 1 < joinedat.size() ? joinedat[f + 1] : joined->nat + 1;
                for (int a = std::max(first, 1), r = joinedat[f] + (std::max(first, 1) - first); a <= last && r < end; ++a, ++r)
                    rows[static_cast<size_t>(a - 1)] = built[static_cast<size_t>(r - 1)];
            }
            built.swap(rows);
        }
        core::freemol(joined);
        curmol = kept;
    }
    if (ok) {
        xyz.swap(built);
        xyz.resize(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
        sepfrags();
    }
    built.clear();
    freefrags();
    xy.clear();
    relist();
    return ok;
}

int combconf()
{
    const auto lists = piececonfs();
    unsigned long n = 1;
    int flexible = 0;
    for (const auto &l : lists) {
        if (l.size() > 1) flexible += 1;
        n = satmul(n, static_cast<unsigned long>(l.size()));
    }
    if (drvopt.rc) {
        tprintf("INFORMATION gen3d(): %d flexible ring system(s)\n", flexible);
        tprintf("INFORMATION gen3d(): %lu possible conformation(s)\n", n);
    }
    const unsigned long cap = std::min(n, static_cast<unsigned long>(std::max(drvopt.mc, 0)));
    if (cap == 0) return 0;
    newstore();
    if (lists.empty()) {
        gen3dconf(1, 0.0);
        return nconf;
    }
    // Odometer over the pieces, the last one changing fastest.
    combcache cache;
    std::vector<size_t> at(lists.size(), 0);
    std::vector<const pconf *> choice(lists.size());
    for (long advances = 0;;) {
        for (size_t k = 0; k < lists.size(); ++k) choice[k] = lists[k][at[k]];
        cacheins(cache, choice);
        bool wrapped = true;  // every piece went back to its first conformation
        for (size_t k = lists.size(); k-- > 0;) {
            if (++at[k] < lists[k].size()) {
                wrapped = false;
                break;
            }
            at[k] = 0;
        }
        if (wrapped || ++advances >= maxwalk) break;
    }
    buildcache(cache);
    return nconf;
}

int combconfs()
{
    if (drvopt.mc <= 0) return 0;
    const auto lists = piececonfs();
    newstore();
    if (lists.empty()) {
        gen3dconf(1, 0.0);
        return nconf;
    }
    size_t longest = 0;
    for (const auto &l : lists) longest = std::max(longest, l.size());
    combcache cache;
    std::vector<const pconf *> choice(lists.size());
    for (size_t k = 1; k <= longest && k <= static_cast<size_t>(maxwalk); ++k) {
        for (size_t p = 0; p < lists.size(); ++p) choice[p] = lists[p][std::min(k, lists[p].size()) - 1];
        cacheins(cache, choice);
    }
    buildcache(cache);
    return nconf;
}

void gen3dconf(int serial, double de)
{
    mol *whole = curmol;
    for (size_t i = 0; i < curchoice.size() && i < rsystab.size(); ++i) {
        curmol = rsystab[i].part;
        xyz = curchoice[i]->xyz;
        measchir();
        cartoint(1);
    }
    curmol = whole;
    xyz.clear();
    for (int i = 1; i <= curmol->nat; ++i) optang(i);
    if (trace.i) printic("gen3d()");
    if (!inttocar(nullptr)) {
        tprintf("ERROR gen3d(): Unable to build a single conformation\n");
        xyz.clear();
        return;
    }
    if (!drvopt.q) {
        if (trace.y && trace.f) trcsnap("Before refine()");
        perception::perceive(curmol);
        if (!drvopt.addh) biphenyl();
        rrefine(drvopt.taopt);
    }
    if ((nconf == 0 && timecut()) || (nconf > 0 && core::timeup())) {
        xyz.clear();
        return;
    }
    if (quality(drvopt.nobad) || !drvopt.qchk) {
        int k = 0;
        if (!drvopt.dup && dupconf(de, serial, k)) {
            if (trace.r)
                tprintf("INFORMATION gen3d(): Removing duplicate conformation %d (%d, RMS %.2f)\n", serial, k, matrms);
            xyz.clear();
            return;
        }
        if (drvopt.ori) orientpa();
        confxyz.push_back(std::move(xyz));
        confde.push_back(de);
        xyz.clear();
        nconf += 1;
        if (nconf % reportstep == 0) tprintf("INFORMATION gen3d(): So far %d conformations\n", nconf);
        return;
    }
    tprintf("ERROR gen3d(): 3D structure didn't pass the quality check\n");
    xyz.clear();
    tprintf("ERROR gen3d(): Unable to build a single conformation\n");
}

int dupconf(double, int serial, int &dupidx)
{
    if (!drvopt.rc || drvopt.symoff) return 0;
    matpar.reldiff = 0.1;
    matpar.pairrms = 0.1;
    matpar.fitrms = 0.15;
    matpar.atdev = 0.5;
    matpar.mapwin = 0.15;
    int dup = 0;
    if (matcon(curmol, xyz, 0.0, nconf == 0 ? 1 : 0, serial, dup)) return 0;
    dupidx = dup;
    return 1;
}

void resetbuild()
{
    freeisolist();
    newstore();
    curchoice.clear();
    nhadd = 0;
}

int isomers(int i)
{
    if (!drvopt.stgon) return i == 0 ? 1 : 0;
    if (i == 0) {
        freeisolist();
        // A structure too large for the build is not set up: the stereo
        // tables refuse it below.
        const bool fits = curmol->nat <= maxbuildatoms;
        perception::perceive(curmol);
        const tprintf_t saved = tprintf;
        tprintf = core::nolog;
        if (fits) prepgeom();
        tprintf = saved;
        modified = 1;
        perception::perceive(curmol);
        xyz.clear();
        xy.clear();
        // A structure the stereo tables cannot hold is refused as a record,
        // neither enumerated nor built; the run goes on with the next one.
        static_assert(limtablecount < static_cast<size_t>(maxbuildatoms));
        if (!perception::sterfits()) return 0;
        int index = 0;
        for (int start = 1;; start = 0) {
            const int got = perception::stergen(start);
            if (start) {
                tprintf("   %d stereo center(s)\n", perception::nstunit);
                if (perception::nstunit > msc) {
                    tprintf("      --this is more than the maximum of %d\n", msc);
                    break;
                }
            }
            if (!got) break;
            isolist.push_back({index++, core::dupmol(curmol)});
        }
        if (isolist.empty()) isolist.push_back({0, core::dupmol(curmol)});
        tprintf("   %d isomer(s) generated\n", static_cast<int>(isolist.size()));
    }
    for (const isonode &n : isolist) {
        if (n.index != i) continue;
        core::freemol(curmol);
        xyz.clear();
        xy.clear();
        curmol = core::dupmol(n.m);
        return 1;
    }
    // The loop of the record is over.
    freeisolist();
    return 0;
}

int putconfs(int flag, int reverse, int names)
{
    mol *cur = curmol;
    if (cur == nullptr) return 0;
    // Nothing was built (3D generation off): the record is written as it is.
    if (nconf == 0) return wrmodel(flag) ? 1 : 0;
    int taken = 0;
    grtext[0][0] = '\0';
    grtext[1][0] = '\0';
    char keptname[namelen];
    std::memcpy(keptname, cur->name, sizeof keptname);
    // The molecule that was built is written, also for CTX input: the
    // record loop may have changed what was read (fragments removed, charges
    // neutralised, hydrogens added), and the rows of the stored
    // conformations follow the built molecule's atoms.
    xyz.clear();
    for (int p = 0; p < nconf; ++p) {
        const int k = reverse ? nconf - 1 - p : p;
        if (names && std::strlen(keptname) < 1018) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_c%03d", k + 1);
            std::string named = keptname;
            named += suffix;
            core::strcpyn(curmol->name, named.c_str(), namelen - 1);
        } else {
            std::memcpy(curmol->name, keptname, namelen);
        }
        xyz.swap(confxyz[static_cast<size_t>(k)]);
        energy = confde[static_cast<size_t>(k)];
        std::snprintf(grtext[1], sizeof grtext[1], "DeltaE %.1f", confde[static_cast<size_t>(k)]);
        if (wrmodel(p == 0 ? flag : 1)) ++taken;
        xyz.swap(confxyz[static_cast<size_t>(k)]);
    }
    xyz.clear();
    energy = 0.0;
    std::memcpy(cur->name, keptname, namelen);
    return taken;
}

}  // namespace hx::gen3d
