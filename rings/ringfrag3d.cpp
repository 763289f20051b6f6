// 3D ring fragments built from the symbolic conformers.
#include "rings/ringfrag3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "builder/confstore.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/pathtools.h"
#include "builder/quality.h"
#include "builder/splitmol.h"
#include "core/clock.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/rounding.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/topdist.h"
#include "rings/nflip.h"
#include "rings/pseudoatom.h"
#include "rings/pseudoff.h"
#include "rings/ringrec.h"
#include "rings/ringskel.h"
#include "rings/symsearch.h"

namespace hx::ringconf {

namespace {

int label(int a)
{
    return curmol->at(a).la;
}

void snap(const char *title)
{
    if (trace.f) builder::trcsnap(title);
}

// Runs fn on a duplicate of curmol that may get pseudo atoms; curmol then
// keeps the coordinates of its own atoms.
template <class F>
void onduplicate(F fn)
{
    // The edits made by fn are lost with the duplicate, but xyz is shared and survives. Cutting it
    // to the old atom count keeps the leading entries: with 10 atoms and 2 pseudo atoms, the first
    // 10 of 12 remain. Added atoms must therefore come last.
    mol *kept = curmol;
    curmol = core::dupmol(kept);
    fn();
    core::freemol(curmol);
    curmol = kept;
    xyz.resize(static_cast<size_t>(kept->nat));
}

// Set once per getconf run from the ring-only molecule; confskel and exoSkeleton read it.
int hig = 0;  // the fragment has a five- or six-coordinate centre

}  // namespace

// c.ta holds the torsions of all rings end to end, in the order of ringrecs. For rings of 6 and 5
// atoms, entries 0 to 5 go to the first and 6 to 10 to the second. If c.ta is short, the remaining
// records keep their old values.
void applyconf(const symconf &c)
{
    size_t off = 0;
    for (auto &rp : ringrecs) {
        for (int k = 0; k < rp->size && off + static_cast<size_t>(k) < c.ta.size(); ++k)
            rp->ta[k] = c.ta[off + static_cast<size_t>(k)];
        off += static_cast<size_t>(rp->size);
    }
}

// Atoms with a single connection are passed over, whatever their geometry.
int higeom()
{
    for (int i = 1; i <= curmol->nat; ++i)
        if (core::nconn(i) > 1 && builder::geoof(i) > geosp3) return 1;
    return 0;
}

int contactok()
{
    const int n = curmol->nat;
    const std::vector<int> d = perception::topdmax(4);
    // A label beyond the table gives 0, which cannot pass the tests for more than 9 below.
    auto incr = [](int a) {
        const size_t l = static_cast<size_t>(label(a));
        return l < builder::incrtab.size() ? builder::incrtab[l] : 0;
    };
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            if (d[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)] <= 4) continue;
            const double r = dist3(xyz[static_cast<size_t>(i - 1)], xyz[static_cast<size_t>(j - 1)]);
            if (r <= 0.4) return 0;
            if (r <= 0.9 && incr(i) > 9 && incr(j) > 9) return 0;
        }
    return 1;
}

// Compares the sign of each wanted torsion in rows with chain 2 with the sign found in xyz;
// returns 0 at the first mismatch.
int cumulchk()
{
    for (int r = 0; r < nta && static_cast<size_t>(r) < tatab.size(); ++r) {
        const tarow &x = tatab[static_cast<size_t>(r)];
        if (x.chain != 2) continue;
        // The table holds atom numbers, while xyz goes by position. A number not found in curmol
        // gives 0 and the row is skipped.
        const int a = core::atbynum(x.a), b = core::atbynum(x.b), c = core::atbynum(x.c), d = core::atbynum(x.d);
        if (a == 0 || b == 0 || c == 0 || d == 0) continue;
        const int target = builder::normdeg(
            static_cast<int>(core::rndhalf(builder::getta(x.a, x.b, x.c, x.d, builder::iccur) / builder::degrad)));
        const double t = torang(xyz[static_cast<size_t>(a - 1)], xyz[static_cast<size_t>(b - 1)],
                                         xyz[static_cast<size_t>(c - 1)], xyz[static_cast<size_t>(d - 1)]);
        const int actual = builder::normdeg(static_cast<int>(core::rndhalf(t / builder::degrad)));
        // Only opposite signs fail: 30 wanted and -25 found give -750, a violation. A zero on
        // either side passes, and the size of the difference does not matter.
        if (target * actual < 0) return 0;
    }
    return 1;
}

// Returns 1 when no descriptor is violated, the opposite sense to chkster, where nonzero marks a
// violation.
int stercheck()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        if (builder::geoof(i) <= geosp2 || !chkster(i)) continue;
        if (trace.r) tprintf("INFORMATION getconf(): Violated stereo descriptor at atom %d.\n", label(i));
        snap("Violated");
        return 0;
    }
    return 1;
}

// Adds atoms to curmol, so it is run through onduplicate, which drops them afterwards and keeps
// the refined coordinates.
void pseudoatm(double factor, const char *title)
{
    snap("Before PseudoAtoms");
    if (trace.r) tprintf("   Putting pseudo atoms to bridge heads\n");
    // The count is taken before the loop, so pseudo atoms added on the way are not visited
    // themselves.
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i)
        if (core::nconn(i) == 3 && builder::geoof(i) == geosp3) addpseudo(i);
    putpseudo(1.0, factor);
    char buf[96];
    std::snprintf(buf, sizeof buf, "PseudoBefore_%s", title);
    snap(buf);
    rgeo(1);
    std::snprintf(buf, sizeof buf, "PseudoAfter_%s", title);
    snap(buf);
}

// Builds and refines the rings of one conformer in xyz, with curmol the ring-only molecule.
// Returns 0 if the conformer has to be dropped.
int confskel(int number)
{
    if (!rskelet(0)) return 0;
    if (trace.r && trace.f) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Ring fragment after rskelet(): No %d", number);
        builder::trcsnap(buf);
    }
    if (!cumulchk()) {
        if (trace.r) tprintf("INFORMATION getconf(): Tetrahedral cumulene violated\n");
        return 0;
    }
    rgeo(0);
    snap("Ring fragment after rgeo(FALSE)");
    if (builder::chkgeom()) return 0;
    // Repair in two stages: a rebuilt skeleton refined with factor 0.0, then, if a descriptor is
    // still violated, another refinement of those coordinates with 0.2. A violation left after
    // both does not reject the conformer here; it only skips measchir below.
    if (!stercheck()) {
        int rebuilt = 1;
        onduplicate([&] {
            rebuilt = rskelet(1);
            if (rebuilt) pseudoatm(0.0, "SkeletonRebuilt");
        });
        // The lambda cannot return from confskel, so the failure is carried out in rebuilt.
        if (!rebuilt) return 0;
        if (!stercheck()) {
            onduplicate([] { pseudoatm(0.2, "Skeleton"); });
            if (builder::chkgeom()) return 0;
        }
    }
    if (stercheck()) builder::measchir();
    // With hig set, the call with 1 is left to exoSkeleton, after the whole fragment has been
    // refined.
    builder::cartoint(hig == 0 ? 1 : 0);
    if (builder::ncontact(0.1)) {
        if (trace.r) tprintf("INFORMATION getconf(): Repulsion forces added (ring atoms)\n");
        rgeo(1);
    }
    return 1;
}

// Expects curmol to be the full molecule and skel to hold the ring coordinates; places the other
// atoms from the internal coordinates.
int exoSkeleton(mol *ringonly, const std::vector<vec3> &skel)
{
    // The internal coordinates are measured again on the ring-only molecule, since skel covers
    // just its atoms. curmol is switched for that call only.
    if (FlapNitrogen()) {
        mol *full = curmol;
        curmol = ringonly;
        xyz = skel;
        builder::cartoint(0);
        curmol = full;
    }
    xyz = skel;
    if (!builder::inttocar(hig ? ringonly : nullptr)) return 0;
    if (hig) {
        snap("Before rgeo(FALSE) HIGEOM");
        rgeo(0);
        snap("After rgeo(FALSE) HIGEOM");
        if (builder::chkgeom()) return 0;
        builder::measchir();
        builder::cartoint(1);
    }
    snap("After exoSkeleton()");
    return 1;
}

// Tries the symbolic conformers in order and stores the 3D structures that pass. curmol must be
// the ring-only molecule on entry and is so again on return; full is used but not freed.
int getconf(mol *full, int multi)
{
    mol *ringonly = curmol;
    hig = higeom();
    double best = 1e12;
    int count = 0, stopped = 0, builtfrom = 0;
    for (size_t ci = 0; ci < symconfs.size(); ++ci) {
        const symconf &c = *symconfs[ci];
        const bool last = ci + 1 == symconfs.size();
        // Stopping instead of skipping relies on symconfs being in ascending energy. With best 5
        // and a window of 10, energy 15 is still tried and 16 ends the loop.
        if (count > 0 && drvopt.deon && c.energy - best > drvopt.de) break;
        // A timeout counts only once something has been stored, so the search goes on until there
        // is a first structure.
        if (count > 0 && usertimeout()) {
            if (trace.r) tprintf("WARNING getconf(): Time out\n");
            break;
        }
        if (trace.r) tprintf("\nINFORMATION getconf(): Conformer energy: %d\n", c.energy);
        if (illtmpl(c)) {
            if (trace.r) tprintf("   This conformer has illegal starred templates!\n");
            continue;
        }
        // The torsions must be in the shared ring records before the three set-up calls, which
        // prconfs makes in the same order.
        applyconf(c);
        ringtarg();
        planrang();
        ringtorcon();
        int ok = 0, repulsed = 0;
        if (confskel(c.number)) {
            // Kept apart because exoSkeleton overwrites xyz, and a second build below starts from
            // the same rings.
            const std::vector<vec3> skel = xyz;
            curmol = full;
            if (exoSkeleton(ringonly, skel)) {
                ok = 1;
                if (builder::ncontact(0.7)) {
                    ok = 0;
                    // True when the next conformer costs more than the first one. With energies 3,
                    // 3, 7 the first is false, so the equal second one is tried before forces are
                    // spent; at the second it is true.
                    const bool cheaper = !last && symconfs.front()->energy < symconfs[ci + 1]->energy;
                    // Close contacts are relaxed in multi mode, for the last candidate when
                    // nothing is stored yet, or when contactok agrees and no equally cheap
                    // conformer follows.
                    if (multi || (count == 0 && last) || (contactok() && (last || cheaper))) {
                        ok = 1;
                        repulsed = 1;
                        if (trace.r) tprintf("\nINFORMATION getconf(): Repulsion forces added\n");
                        rgeo(1);
                        if (!stercheck())
                            onduplicate([&] {
                                if (exoSkeleton(ringonly, skel)) pseudoatm(0.0, "Exo");
                            });
                    }
                }
            }
        }
        // chkgeom is repeated only after repulsion, because that refinement moved the atoms again.
        if (!ok || (repulsed && builder::chkgeom())) {
            if (trace.r) tprintf("   3D structure rejected due to steric or stereo problems\n");
            snap("rejected");
            curmol = ringonly;
            continue;
        }
        if (trace.r) tprintf("   3D structure OK\n");
        // Saved because xyz is cleared after storing, and each nitrogen flap has to start from
        // this structure.
        const std::vector<vec3> built = xyz;
        if (builder::pconf3d(c.energy)) {
            count += 1;
            if (multi && trace.r) tprintf("   3D structure unique\n");
            best = std::min(best, static_cast<double>(c.energy));
        }
        xyz.clear();
        // One stored structure is enough without multi; with it, drvopt.mc is the limit.
        if ((!multi && count >= 1) || (multi && count >= drvopt.mc)) {
            stopped = 1;
            builtfrom = c.number;
            curmol = ringonly;
            break;
        }
        xyz = built;
        if (drvopt.flapn) {
            double extra = 0.0;
            for (int first = 1; FlapAllNitrogens(first, extra); first = 0) {
                if (!builder::ncontact(0.7)) {
                    // The extra energy is cut to a whole number before adding: 2.7 on top of 5
                    // gives 7.
                    const int e = static_cast<int>(extra) + c.energy;
                    if (builder::pconf3d(e)) {
                        count += 1;
                        if (multi && trace.r) tprintf("   Flapped N accepted with energy %d\n", e);
                    }
                }
                xyz = built;
            }
        }
        xyz.clear();
        curmol = ringonly;
    }
    curmol = ringonly;
    if (count > 0 && !multi && stopped && trace.r)
        tprintf("INFORMATION getconf(): Ring fragment built from conformer no. %d\n", builtfrom);
    if (count == 0) tprintf("ERROR getconf(): Can't build ring fragment\n");
    else if (multi && trace.r) tprintf("INFORMATION getconf(): %d conformer(s) generated\n", count);
    return count;
}

void prconfs()
{
    tprintf("\nINFORMATION: CONFORMERS\n");
    if (symconfs.empty()) return;
    const int first = symconfs.front()->energy;
    for (const auto &cp : symconfs) {
        const symconf &c = *cp;
        // The window is measured from the first conformer, not from the best one built as in
        // getconf.
        if (drvopt.deon && c.energy - first > drvopt.de) break;
        tprintf("CONFORMER %d (energy %d, delta_ta %d, pitzer_strain %d, hash %ld)\n", c.number, c.energy, c.deltata,
                c.pitzer, static_cast<long>(c.key));
        size_t off = 0;
        for (size_t i = 0; i < ringrecs.size(); ++i) {
            tprintf("%25s ", i < c.idents.size() ? c.idents[i].c_str() : "");
            for (int k = 0; k < ringrecs[i]->size; ++k) tprintf("%5d", c.ta[off + static_cast<size_t>(k)]);
            off += static_cast<size_t>(ringrecs[i]->size);
            tprintf("\n");
        }
        // Drawing the skeletons overwrites the torsions in the ring records; getconf can run
        // afterwards because it applies each conformer anew.
        if (trace.f) {
            applyconf(c);
            ringtarg();
            planrang();
            ringtorcon();
            if (rskelet(0)) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "Conformer_energy_%d", c.energy);
                builder::trcsnap(buf);
            }
        }
    }
}

}  // namespace hx::ringconf
