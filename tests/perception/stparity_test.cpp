// Ligand-triple parities measured on ideal tetrahedral, trigonal-bipyramidal
// and octahedral centres: for every placement of the ligands on the vertices
// and every ordered triple, the parity must be the negated sign of the triple
// product of the vectors from the centre, and the permutation parity where
// the triple spans no volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "core/combinat.h"
#include "core/mol.h"
#include "core/sorting.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"

namespace {

using namespace hx;
using perception::invsdesc;
using perception::nbparity;
using perception::stparity;

constexpr int centre = 1;

std::vector<vec3> vertices(int kind)
{
    const double c = std::cos(2 * pi / 3), s = std::sin(2 * pi / 3);
    switch (kind) {
    case 4: return {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    case 3: return {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}};  // lone pair or hydrogen at the fourth vertex
    case 5: return {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {c, s, 0}, {c, -s, 0}};
    default: return {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    }
}

int sign(double x)
{
    return x > 1e-9 ? 1 : x < -1e-9 ? -1 : 0;
}

int permparity(int a, int b, int c)
{
    std::array<int, 3> t{a, b, c};
    return bubsort(t, 3) % 2 ? -1 : 1;
}

// Work arrays of one centre (label 1) whose ligands, in table order, are lig.
void settab(int geom, int st, const std::vector<int> &lig)
{
    geotyp.assign(32, 0);
    stertab.assign(32, {});
    stertri.assign(32, {});
    geotyp[centre] = geom;
    stertab[centre][0] = st;
    for (size_t k = 0; k < lig.size(); ++k) stertab[centre][k + 1] = lig[k];
    stertri[centre].fill(1);
}

// Compares stparity with the volumes of all ordered triples; returns the
// number of mismatches.
int mismatches(const std::map<int, vec3> &at, int hand = -1)
{
    int bad = 0;
    for (auto &[a, va] : at)
        for (auto &[b, vb] : at)
            for (auto &[c, vc] : at) {
                if (a == b || b == c || a == c) continue;
                const int v = sign(tripprod(va, vb, vc));
                const int want = v == 0 ? permparity(a, b, c) : hand * v;
                if (stparity(centre, a, b, c) != want) ++bad;
            }
    return bad;
}

const std::vector<int> labels = {3, 5, 8, 12, 14, 20};

// Every assignment of the ligand labels to the vertices of the shape.
template <class F>
void placements(int kind, F f)
{
    const std::vector<vec3> v = vertices(kind);
    std::vector<int> perm(labels.begin(), labels.begin() + static_cast<long>(v.size()));
    do {
        std::map<int, vec3> at;
        for (size_t i = 0; i < v.size(); ++i) at[perm[i]] = v[i];
        f(perm, at);
    } while (std::next_permutation(perm.begin(), perm.end()));
}

// The descriptor by the convention: with the ligands in ascending order,
// +1 exactly when (A x B) . C < 0 for the vectors from L4 (with three
// ligands from the centre) to L1, L2, L3.
int convention(const std::map<int, vec3> &at)
{
    std::vector<vec3> p;
    for (auto &[l, v] : at) p.push_back(v);
    const vec3 o = p.size() == 4 ? p[3] : vec3{0, 0, 0};
    vec3 a, b, c;
    vecdiff(p[0], o, a);
    vecdiff(p[1], o, b);
    vecdiff(p[2], o, c);
    return tripprod(a, b, c) < 0 ? 1 : -1;
}

TEST(Stparity, TetrahedralCentresFollowTheDescriptorConvention)
{
    for (int kind : {4, 3}) {
        placements(kind, [&](const std::vector<int> &, const std::map<int, vec3> &at) {
            std::vector<int> sorted;
            for (auto &[l, v] : at) sorted.push_back(l);
            const int st = convention(at);
            settab(4, st, sorted);
            EXPECT_EQ(mismatches(at), 0) << "ligands " << at.size() << " st " << st;
            // The other hand gives the opposite parity everywhere.
            stertab[centre][0] = -st;
            EXPECT_EQ(mismatches(at, 1), 0);
        });
    }
}

TEST(Stparity, NbparityReadsTheNeighbourSlots)
{
    placements(4, [&](const std::vector<int> &perm, const std::map<int, vec3> &at) {
        core::freecur();
        curmol = core::newmol(21);
        curmol->nat = 21;
        for (size_t j = 0; j < perm.size(); ++j) curmol->at(centre).nb[j] = perm[j];  // slot order unsorted
        const int st = convention(at);
        for (auto &[a, va] : at)
            for (auto &[b, vb] : at)
                for (auto &[c, vc] : at) {
                    if (a == b || b == c || a == c) continue;
                    const int v = sign(tripprod(va, vb, vc));
                    EXPECT_EQ(nbparity(centre, a, b, c, st), -v);
                    EXPECT_EQ(nbparity(centre, a, b, c, -st), v);
                }
    });
}

// Bipyramids and octahedra: the 3D perception writes the sign that makes
// the axis ends (lig[0], lig[2], lig[4]) agree with stparity; then every
// other triple must agree too.
TEST(Stparity, HigherCentresAgreeWithEveryVolume)
{
    for (int kind : {5, 6}) {
        placements(kind, [&](const std::vector<int> &perm, const std::map<int, vec3> &at) {
            // Table order: the axes as placed (vertices come in opposite pairs),
            // the equatorial ligands of a bipyramid in placement order.
            std::vector<int> lig(perm.begin(), perm.end());
            settab(kind, kind, lig);
            const double x = tripprod(at.at(lig[0]), at.at(lig[2]), at.at(lig[4]));
            if (stparity(centre, lig[2], lig[4], lig[0]) * x > 0) stertab[centre][0] = -kind;
            EXPECT_EQ(mismatches(at), 0) << "kind " << kind << " st " << stertab[centre][0];
            stertab[centre][0] = -stertab[centre][0];
            EXPECT_EQ(mismatches(at, 1), 0);
        });
    }
}

TEST(Stparity, OctahedronHandedness)
{
    // Ligands 1..6 on +x, -x, +y, -y, +z, -z: (3 x 5) . 1 > 0 is the hand of -6.
    settab(6, 6, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(stparity(centre, 3, 5, 1), 1);
    stertab[centre][0] = -6;
    EXPECT_EQ(stparity(centre, 3, 5, 1), -1);
}

TEST(Stparity, TripleSignsInvertSingleTriples)
{
    const std::vector<vec3> v = vertices(6);
    std::map<int, vec3> at;
    for (size_t i = 0; i < v.size(); ++i) at[labels[i]] = v[i];
    settab(6, 6, labels);
    std::array<int, 4> t{0, 1, 2, 3};
    do {
        const int p = labels[static_cast<size_t>(t[1] - 1)], q = labels[static_cast<size_t>(t[2] - 1)],
                  r = labels[static_cast<size_t>(t[3] - 1)];
        std::map<std::array<int, 3>, int> before;
        for (auto &[a, va] : at)
            for (auto &[b, vb] : at)
                for (auto &[c, vc] : at)
                    if (a != b && b != c && a != c) before[{a, b, c}] = stparity(centre, a, b, c);
        invsdesc(centre, q, r, p);
        EXPECT_EQ(perception::getsdesc(centre, r, p, q), -1);
        for (auto &[k, par] : before) {
            std::array<int, 3> s = k;
            std::sort(s.begin(), s.end());
            const bool mine = s == std::array<int, 3>{p, q, r};
            EXPECT_EQ(stparity(centre, k[0], k[1], k[2]), mine ? -par : par);
        }
        invsdesc(centre, p, q, r);
    } while (nextcomb(3, 6, t));
    EXPECT_TRUE(std::all_of(stertri[centre].begin(), stertri[centre].end(), [](signed char s) { return s == 1; }));
}

}  // namespace
