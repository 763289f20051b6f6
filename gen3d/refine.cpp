// The refinement driver, the biphenyl rule and the rotation of one side of a
// bond.
#include "gen3d/refine.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "gen3d/clashrel.h"
#include "gen3d/toropt.h"
#include "builder/intcoord.h"
#include "builder/quality.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "rings/pseudoff.h"

namespace hx::gen3d {

using namespace builder;  // the lower builder whose tables and routines this driver runs

namespace {

constexpr double biphmin = 0.6981317007977319;  // 40 degrees
constexpr double rightang = 90.0 * degrad;
constexpr double crowdfac = 0.75;  // contacts still crowded after the refinement
// Largest model the relaxation takes on: its set-up visits every atom pair.
constexpr int relaxmax = 300;

const vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

// First and last neighbour of a other than b in slot order; 0 when none.
void outernbs(int a, int b, int &first, int &last)
{
    first = last = 0;
    for (int y : curmol->at(a).nb) {
        if (y == 0 || y == b) continue;
        if (first == 0) first = y;
        last = y;
    }
}

// Connections with the implicit hydrogens counted.
int conns(int a)
{
    return core::nconn(a) + curmol->at(a).ha;
}

// Every stereo centre and double bond still built with its sense and no
// internal coordinate heavily distorted; prints nothing.
bool stereokept()
{
    const tprintf_t saved = tprintf;
    tprintf = core::nolog;
    bool ok = !chkgeom();
    for (int a = 1; ok && a <= curmol->nat; ++a) {
        if (qualster(a)) ok = false;
        const atom &x = curmol->at(a);
        for (int k = 0; ok && k < maxnb; ++k)
            if (x.nb[k] > a && x.nb[k] <= curmol->nat && x.bo[k] == 2 && qualcist(a, x.nb[k])) ok = false;
    }
    tprintf = saved;
    return ok;
}

// Heavy atoms that no turn of a bond separates (across an amide, between
// groups on neighbouring ring atoms, between rings) need bond angles and ring
// shapes to give a little: the pseudo force field of the ring builder, with
// its repulsion, relaxes the whole model. Its model stays when no more heavy
// pairs are crowded, by less in all, and the stereo holds.
void relax()
{
    double before = 0.0;
    const int left = nheavycrowd(&before);
    if (left == 0 || curmol->nat > relaxmax) return;
    if (trace.y) tprintf("\nINFORMATION rrefine(): Relaxing %d crowded pair(s) of heavy atoms\n", left);
    const std::vector<vec3> given = xyz;
    // The restraints of the last big ring system's joins belong to its own
    // atom numbers.
    const int restraints = ringconf::nrstr;
    ringconf::nrstr = 0;
    ringconf::rgeo(1);
    ringconf::nrstr = restraints;
    double after = 0.0;
    if (xyz.size() != given.size() || nheavycrowd(&after) > left || after >= before || !stereokept()) xyz = given;
}

}  // namespace

void rotbond(double angle, int i, int j)
{
    if (angle == 0.0 || curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return;
    const int n = curmol->nat;
    for (int a = 1; a <= n; ++a) curmol->at(a).mark = 0;
    // Flood fill from j that never passes through i.
    std::vector<int> todo{j};
    curmol->at(j).mark = 1;
    while (!todo.empty()) {
        const int x = todo.back();
        todo.pop_back();
        for (int y : curmol->at(x).nb) {
            if (y < 1 || y > n || y == i || curmol->at(y).mark) continue;
            curmol->at(y).mark = 1;
            todo.push_back(y);
        }
    }
    curmol->at(j).mark = 0;
    mat3 r;
    if (!rotaxis(angle, pt(i), pt(j), r)) return;
    const vec3 centre = pt(j);
    for (int a = 1; a <= n; ++a)
        if (curmol->at(a).mark) rotpnt(xyz[static_cast<size_t>(a - 1)], centre, r);
}

void biphbond(int i, int j)
{
    int q1, q2, r1, r2;
    outernbs(i, j, q1, q2);
    outernbs(j, i, r1, r2);
    if (q1 == 0 || r1 == 0) return;
    for (int a : {q1, q2, r1, r2})
        if (geoof(a) != 3) return;
    double tau = torang(pt(q1), pt(i), pt(j), pt(r1));
    if (tau == notorsion) return;
    if (std::fabs(tau) > rightang) {
        std::swap(r1, r2);
        tau = torang(pt(q1), pt(i), pt(j), pt(r1));
        if (tau == notorsion) return;
    }
    // An ortho atom without a hydrogen or substituent (a ring nitrogen) does
    // not collide; the rule then holds only when the other side is crowded.
    if ((conns(q1) < 3 || conns(r1) < 3) && (conns(q2) < 3 || conns(r2) < 3)) return;
    double rot = 0.0;
    if (std::fabs(tau) < biphmin) rot = tau < 0.0 ? -(biphmin - std::fabs(tau)) : biphmin - std::fabs(tau);
    if (trace.y)
        tprintf("INFORMATION biphenyl(): Applying the biphenyl rule to: %d-%d-%d-%d: %.1f\n", q1, i, j, r1,
                rot / degrad);
    rotbond(rot, i, j);
}

void biphenyl()
{
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        for (int k = 0; k < maxnb; ++k) {
            const atom &x = curmol->at(i);
            const int j = x.nb[k];
            if (j <= i || x.bo[k] >= 2) continue;
            const size_t row = static_cast<size_t>(core::bondidx(i, j));
            if (row >= bondtyp.size() || bondtyp[row] >= 11) continue;
            if (core::inring(2, i, j) != 0) continue;
            if (core::ringsize(i) == 0 || core::ringsize(j) == 0) continue;
            if (geoof(i) != 3 || geoof(j) != 3) continue;
            biphbond(i, j);
        }
    }
}

int rrefine(int taopt)
{
    const std::optional<std::vector<int>> sys = rotbonds(0);
    std::optional<std::vector<int>> before;
    if (sys) before = rotbonds(1);
    int last = 0;
    if (sys)
        for (int k : *sys) last = std::max(last, k);
    const int mode = trace.y && trace.f ? cfsnapshots : cfnormal;
    for (int k = 1; k <= last; ++k) {
        bondpairs group;
        for (size_t r = 0; r < sys->size(); ++r)
            if ((*sys)[r] == k) group.push_back({bonds[r].a, bonds[r].b});
        if (group.empty()) continue;
        if (trace.y) {
            tprintf("\nINFORMATION rrefine(): System %d: %d bond(s) to be rotated\n", k, static_cast<int>(group.size()));
            for (const auto &b : group) tprintf("   %3d-%-3d\n", b[0], b[1]);
        }
        const int n = confanal(mode, group);
        if (trace.y) tprintf("   %d conformer(s)\n", n);
    }
    if (taopt) {
        const std::optional<std::vector<int>> after = rotbonds(1);
        if (!before && !after) return 1;
        bondpairs useful;
        for (int r = 0; r < nbond; ++r) {
            const size_t s = static_cast<size_t>(r);
            if ((before && s < before->size() && (*before)[s]) || (after && s < after->size() && (*after)[s]))
                useful.push_back({bonds[s].a, bonds[s].b});
        }
        toropt(useful);
        relax();
    }
    const int n = ncontact(crowdfac);
    if (n == 0) return 1;
    tprintf("\nWARNING rrefine(): %d pair(s) of crowded atoms\n", n);
    return 0;
}

}  // namespace hx::gen3d
