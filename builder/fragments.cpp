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

// A new molecule of the atoms i of src for which kept(i) holds, numbered
// number(i), with the same result as deleting all other atoms from a copy:
// bonds and stereo ligands to atoms left out are dropped (a dropped ligand in
// an even slot turns the descriptor). Only the kept atoms are touched, so a
// fragment costs its own size, not the whole molecule's. The fragment bounds
// are left empty.
template <class Kept, class Number>
mol *keptatoms(const mol *src, int nkept, Kept kept, Number number, int lo, int hi)
{
    mol *m = core::newmol(nkept);
    m->nat = nkept;
    m->implicih = src->implicih;
    m->intypset = src->intypset;
    std::memcpy(m->ident, src->ident, sizeof m->ident);
    std::memcpy(m->name, src->name, sizeof m->name);
    auto gone = [&](int x) { return x >= 1 && x <= src->nat && !kept(x); };
    int k = 0;
    for (int i = std::max(lo, 1); i <= std::min(hi, src->nat); ++i) {
        if (!kept(i)) continue;
        atom x = src->at(i);
        core::dropgone(x, gone, number);
        m->atoms[static_cast<size_t>(k++)] = x;
    }
    return m;
}

// A copy of curmol with only the atoms first..last, as its one fragment.
mol *fragcopy(int first, int last)
{
    const mol *whole = curmol;
    first = std::max(first, 1);
    last = std::min(last, whole->nat);
    const int n = std::max(last - first + 1, 0);
    const int shift = first - 1;
    auto kept = [&](int i) { return i >= first && i <= last; };
    // Numbers beyond the molecule stay as the deletion of the atoms before
    // them would leave them.
    auto number = [&](int i) { return i < 1 ? i : i > whole->nat ? i - (whole->nat - n) : i - shift; };
    mol *m = keptatoms(whole, n, kept, number, first, last);
    m->nfrag = 1;
    m->ffirst.assign(1, 1);
    m->flast.assign(1, m->nat);
    return m;
}

}  // namespace

mol *partcopy(const std::vector<char> &keep)
{
    const mol *whole = curmol;
    const int n = whole->nat;
    std::vector<int> before(static_cast<size_t>(n) + 1, 0);  // atoms left out among 1..i
    for (int i = 1; i <= n; ++i) {
        const bool k = static_cast<size_t>(i) < keep.size() && keep[static_cast<size_t>(i)];
        before[static_cast<size_t>(i)] = before[static_cast<size_t>(i - 1)] + (k ? 0 : 1);
    }
    const int nout = before[static_cast<size_t>(n)];
    auto kept = [&](int i) { return static_cast<size_t>(i) < keep.size() && keep[static_cast<size_t>(i)]; };
    auto upto = [&](int x) { return before[static_cast<size_t>(std::clamp(x, 0, n))]; };
    auto number = [&](int i) { return i - upto(i); };
    if (nout == 0) return core::dupmol(whole);
    mol *m = keptatoms(whole, n - nout, kept, number, 1, n);
    const size_t nf = std::min({static_cast<size_t>(std::max(whole->nfrag, 0)), whole->ffirst.size(), whole->flast.size()});
    m->nfrag = whole->nfrag;
    if (whole->nfrag > 0) {
        m->ffirst = whole->ffirst;
        m->flast = whole->flast;
        for (size_t f = 0; f < nf; ++f) {
            m->ffirst[f] -= upto(m->ffirst[f] - 1);
            m->flast[f] -= upto(m->flast[f]);
        }
    }
    return m;
}

mol *fragpart(int k)
{
    const mol *whole = curmol;
    const size_t f = static_cast<size_t>(k - 1);
    const int first = k >= 1 && f < whole->ffirst.size() ? whole->ffirst[f] : 1;
    const int last = k >= 1 && f < whole->flast.size() ? whole->flast[f] : 0;
    return fragcopy(first, last);
}

void splitfrags()
{
    freefrags();
    if (curmol == nullptr) return;
    const int nf = std::max(curmol->nfrag, 0);
    fragmols.assign(static_cast<size_t>(nf) + 1, nullptr);
    fragmols[0] = core::dupmol(curmol);
    for (int k = 1; k <= nf; ++k) fragmols[static_cast<size_t>(k)] = fragpart(k);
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
