// The lists of one pseudo force field set-up, shared by its set-up, its
// terms and its schedule; built by rgeoset, freed by rgeofree.
#pragma once

#include <span>
#include <vector>

#include "rings/pseudoff.h"

namespace hx::ringconf::pff {

// A bond a < b (positions) with its order.
struct rgeobond {
    int a, b, bo;
};

// Bond kinds.
constexpr int kplain = 0;
constexpr int kplanar = 1;   // planar double bond
constexpr int ktorsion = 2;  // ring torsion bond

// The terms that hold each atom, as indices into one list, each once per
// atom, in list order.
struct incidence {
    std::vector<int> first;  // by atom, n + 2 entries
    std::vector<int> items;

    template <class Atoms>
    void build(int n, int count, Atoms atomsof)
    {
        first.assign(static_cast<size_t>(n) + 2, 0);
        auto each = [&](auto fn) {
            for (int t = 0; t < count; ++t) {
                int seen[4] = {0, 0, 0, 0};
                int ns = 0;
                for (int a : atomsof(t)) {
                    if (a < 1 || a > n) continue;
                    bool dup = false;
                    for (int k = 0; k < ns; ++k) dup = dup || seen[k] == a;
                    if (dup) continue;
                    seen[ns++] = a;
                    fn(a, t);
                }
            }
        };
        each([&](int a, int) { ++first[static_cast<size_t>(a) + 1]; });
        for (size_t a = 1; a < first.size(); ++a) first[a] += first[a - 1];
        items.assign(static_cast<size_t>(first.back()), 0);
        std::vector<int> fill(first.begin(), first.end() - 1);
        each([&](int a, int t) { items[static_cast<size_t>(fill[static_cast<size_t>(a)]++)] = t; });
    }
    std::span<const int> of(int a) const
    {
        if (a < 0 || static_cast<size_t>(a) + 1 >= first.size()) return {};
        const size_t f = static_cast<size_t>(first[static_cast<size_t>(a)]);
        const size_t e = static_cast<size_t>(first[static_cast<size_t>(a) + 1]);
        return std::span<const int>(items).subspan(f, e - f);
    }
};

struct state {
    int n = 0;                  // atoms of curmol at the set-up
    std::vector<double> x;      // work coordinates, 3 per atom
    std::vector<int> dmat;      // n x n topological distances capped at 4; -4 marks a repulsion pair (i < j)
    std::vector<rgeobond> bonds;
    std::vector<int> kinds;     // by bond
    std::vector<distterm> dist;
    std::vector<planterm> plan, tors;
    std::vector<vdwpair> vdw;
    incidence distof, planof, torsof, vdwof;
    rgeoenergy en;
};

inline state st;

// Term groups, for the gradient of some of them.
constexpr int gdist = 1, gplan = 2, gtors = 4, gvdw = 8, gall = 15;

// Adds the gradient of the chosen groups at the values cached by the last
// energy evaluation to g (3 per atom).
void rgeograd(std::span<double> g, int groups);

}  // namespace hx::ringconf::pff
