// Fragment copies for the build, separation of the built fragments and the
// explicit hydrogens of the build.
#include "builder/fragments.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "perception/structcheck.h"

namespace hx::builder {

namespace {

constexpr double sepgap = 5.0;  // gap between fragment boxes on every axis

// A copy of curmol with only the atoms first..last, as its one fragment.
mol *fragcopy(int first, int last)
{
    std::vector<char> keep(static_cast<size_t>(curmol->nat) + 1, 0);
    for (int i = std::max(first, 1); i <= std::min(last, curmol->nat); ++i) keep[static_cast<size_t>(i)] = 1;
    mol *m = partcopy(keep);
    m->nfrag = 1;
    m->ffirst.assign(1, 1);
    m->flast.assign(1, m->nat);
    return m;
}

}  // namespace

mol *partcopy(const std::vector<char> &keep)
{
    mol *whole = curmol;
    mol *m = core::dupmol(whole);
    std::vector<char> del(static_cast<size_t>(m->nat) + 1, 0);
    for (int i = 1; i <= m->nat; ++i)
        del[static_cast<size_t>(i)] = (static_cast<size_t>(i) < keep.size() && keep[static_cast<size_t>(i)]) ? 0 : 1;
    // The deletion would take the coordinate rows with it: keep them aside.
    std::vector<vec2> keptxy;
    std::vector<vec3> keptxyz;
    keptxy.swap(xy);
    keptxyz.swap(xyz);
    curmol = m;
    core::delmarked(del);
    curmol = whole;
    xy.swap(keptxy);
    xyz.swap(keptxyz);
    return m;
}

void splitfrags()
{
    freefrags();
    if (curmol == nullptr) return;
    const int nf = std::max(curmol->nfrag, 0);
    fragmols.assign(static_cast<size_t>(nf) + 1, nullptr);
    fragmols[0] = core::dupmol(curmol);
    for (int k = 1; k <= nf; ++k) {
        const size_t f = static_cast<size_t>(k - 1);
        const int first = f < curmol->ffirst.size() ? curmol->ffirst[f] : 1;
        const int last = f < curmol->flast.size() ? curmol->flast[f] : 0;
        fragmols[static_cast<size_t>(k)] = fragcopy(first, last);
    }
    nfragmols = nf + 1;
}

void freefrags()
{
    for (mol *m : fragmols) core::freemol(m);
    fragmols.clear();
    nfragmols = 0;
}

void sepfrags()
{
    const mol *m = curmol;
    if (m == nullptr || xyz.empty()) return;
    const int nrow = std::min(m->nat, static_cast<int>(xyz.size()));
    const size_t nf = std::min({static_cast<size_t>(std::max(m->nfrag, 0)), m->ffirst.size(), m->flast.size()});
    if (nf < 2) return;
    // Largest coordinates of everything before the fragment at hand.
    vec3 top{-100000.0, -100000.0, -100000.0};
    int done = 0;  // rows already taken into top
    auto upto = [&](int row) {
        for (; done < row && done < nrow; ++done)
            for (size_t c = 0; c < 3; ++c) top[c] = std::max(top[c], xyz[static_cast<size_t>(done)][c]);
    };
    for (size_t f = 1; f < nf; ++f) {
        const int first = std::max(m->ffirst[f], 1);
        const int last = std::min(m->flast[f], nrow);
        if (first > last) continue;
        upto(first - 1);
        vec3 low{100000.0, 100000.0, 100000.0};
        for (int i = first; i <= last; ++i)
            for (size_t c = 0; c < 3; ++c) low[c] = std::min(low[c], xyz[static_cast<size_t>(i - 1)][c]);
        for (int i = first; i <= last; ++i)
            for (size_t c = 0; c < 3; ++c) xyz[static_cast<size_t>(i - 1)][c] += top[c] - low[c] + sepgap;
    }
}

void typeaddh(int first)
{
    mol *m = curmol;
    if (m == nullptr || m->intypset != 1) return;
    constexpr int sybh = 13;  // SYBYL type H
    for (int i = std::max(first, 1); i <= m->nat; ++i) {
        atom &h = m->at(i);
        h.intyp = sybh;
        std::strncpy(h.aname, "H", sizeof h.aname);
        if (h.nb[0] != 0) core::setnbval(i, h.nb[0], 1);
    }
}

int addhkeep()
{
    if (curmol == nullptr) return 0;
    core::implhall();
    core::fefromchg();
    const int old = curmol->nat;
    const int n = core::addexplh();
    if (n == 0) return 0;
    perception::freexl();
    typeaddh(old + 1);
    if (!xyz.empty()) xyz.resize(xyz.size() + static_cast<size_t>(n), vec3{0.0, 0.0, 0.0});
    if (!xy.empty()) xy.resize(xy.size() + static_cast<size_t>(n), vec2{0.0, 0.0});
    if (!xyz.empty()) {
        core::reordcoo();
        xy.clear();
    } else if (!xy.empty()) {
        core::reord2d();
    } else {
        core::blockfrag();
    }
    return n;
}

}  // namespace hx::builder
