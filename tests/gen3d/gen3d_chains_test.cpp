// Acyclic chains built end to end: linear units inside larger molecules and
// the default conformations at bonds between trigonal and tetrahedral atoms,
// measured on the written models.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"

namespace {

using hxtest::sdrecord;

sdrecord buildone(const std::string &smiles, const char *cmd = "halvex -i t=smiles -d wh")
{
    const auto recs = hxtest::sdrecords(hxtest::run(cmd, smiles + "\n").out);
    EXPECT_EQ(recs.size(), 1u) << smiles;
    return recs.empty() ? sdrecord{} : recs[0];
}

// Bonds between atoms a and b of the record (breadth-first over its bonds).
std::vector<int> bondsfrom(const sdrecord &r, int a)
{
    const size_t n = r.atoms.size();
    std::vector<int> d(n + 1, -1);
    std::deque<int> todo{a};
    d[static_cast<size_t>(a)] = 0;
    while (!todo.empty()) {
        const int x = todo.front();
        todo.pop_front();
        for (const auto &b : r.bonds) {
            const int y = b.a == x ? b.b : b.b == x ? b.a : 0;
            if (y != 0 && d[static_cast<size_t>(y)] < 0) {
                d[static_cast<size_t>(y)] = d[static_cast<size_t>(x)] + 1;
                todo.push_back(y);
            }
        }
    }
    return d;
}

// Closest pair of heavy atoms more than three bonds apart (100 when none).
double closest14(const sdrecord &r)
{
    double best = 100.0;
    const int n = static_cast<int>(r.atoms.size());
    for (int i = 1; i <= n; ++i) {
        if (r.atoms[static_cast<size_t>(i - 1)].el == "H") continue;
        const std::vector<int> d = bondsfrom(r, i);
        for (int j = i + 1; j <= n; ++j)
            if (r.atoms[static_cast<size_t>(j - 1)].el != "H" && d[static_cast<size_t>(j)] > 3)
                best = std::min(best, hxtest::sddist(r, i, j));
    }
    return best;
}

// Neighbours of atom a in bond order.
std::vector<int> nbrs(const sdrecord &r, int a)
{
    std::vector<int> v;
    for (const auto &b : r.bonds) {
        if (b.a == a) v.push_back(b.b);
        if (b.b == a) v.push_back(b.a);
    }
    return v;
}

TEST(Gen3dChains, LinearUnitsInsideLargerMolecules)
{
    struct lincase {
        const char *smiles;
        std::vector<int> linear;  // atoms with two neighbours on a straight line
    };
    for (const lincase &c : {lincase{"CC#CCC#CC", {2, 3, 5, 6}}, lincase{"OCC#CC#CCO", {3, 4, 5, 6}},
                             lincase{"N#CCCCC(C#N)CC#N", {2, 7, 10}}, lincase{"CC(C)(C)CCN=[N+]=[N-]", {8}},
                             lincase{"N#CC(C#N)=C(C#N)C#N", {2, 4, 7, 9}}, lincase{"CC(C)=C=C(C)C", {4}},
                             lincase{"CC=C=C(C)C#CC", {3, 6, 7}}}) {
        SCOPED_TRACE(c.smiles);
        const sdrecord r = buildone(c.smiles);
        ASSERT_FALSE(r.atoms.empty());
        for (int a : c.linear) {
            const std::vector<int> nb = nbrs(r, a);
            ASSERT_EQ(nb.size(), 2u) << a;
            EXPECT_NEAR(hxtest::sdangle(r, nb[0], a, nb[1]), 180.0, 0.1) << a;
        }
        EXPECT_GT(closest14(r), 3.0);
    }
    // The methyl pairs at the two ends of the allene lie in planes at right
    // angles, seen along its axis.
    const sdrecord allene = buildone("CC(C)=C=C(C)C");
    EXPECT_NEAR(std::fabs(hxtest::sdtorsion(allene, 1, 2, 5, 6)), 90.0, 0.1);
    EXPECT_NEAR(std::fabs(hxtest::sdtorsion(allene, 3, 2, 5, 7)), 90.0, 0.1);
}

}  // namespace
