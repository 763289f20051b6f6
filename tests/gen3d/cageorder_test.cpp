// A fullerene cage builds in every order of its atoms and bonds, from SD and
// from MOL2 input: the ring set the build rests on is a smallest set in any
// order (a greedy choice once kept an 18-ring for a hexagon in about one
// order in ten, and the ring build refused it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const char *const c60 =
    "C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8C%10=C%10C%11="
    "C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5C(=C81)C%10=C23";

// A fixed order of 0..n-1 drawn from rng, the same with every standard
// library (std::shuffle is not).
std::vector<int> shuffled(int n, std::mt19937 &rng)
{
    std::vector<int> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = i;
    for (size_t i = p.size(); i-- > 1;) std::swap(p[i], p[rng() % (i + 1)]);
    return p;
}

// The record with its atoms renumbered (atom i becomes newno[i]) and its
// bonds in the order given.
hxtest::sdrecord reordered(const hxtest::sdrecord &r, const std::vector<int> &newno, const std::vector<int> &bondorder)
{
    hxtest::sdrecord out;
    out.atoms.resize(r.atoms.size());
    for (size_t i = 0; i < r.atoms.size(); ++i) out.atoms[static_cast<size_t>(newno[i])] = r.atoms[i];
    for (int k : bondorder) {
        const hxtest::sdbond &b = r.bonds[static_cast<size_t>(k)];
        out.bonds.push_back({newno[static_cast<size_t>(b.a - 1)] + 1, newno[static_cast<size_t>(b.b - 1)] + 1, b.order});
    }
    return out;
}

// Connection tables without coordinates, as an SD record and a MOL2 record.
std::string sdtext(const hxtest::sdrecord &r, const std::string &name)
{
    char line[128];
    std::string s = name + "\n  test    01012400002D\n\n";
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", r.atoms.size(), r.bonds.size());
    s += line;
    for (const auto &a : r.atoms) {
        std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", 0.0, 0.0, 0.0,
                      a.el.c_str());
        s += line;
    }
    for (const auto &b : r.bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b.a, b.b, b.order);
        s += line;
    }
    return s + "M  END\n$$$$\n";
}

std::string mol2text(const hxtest::sdrecord &r, const std::string &name)
{
    char line[128];
    std::string s = "@<TRIPOS>MOLECULE\n" + name + "\n";
    std::snprintf(line, sizeof line, "%zu %zu 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n", r.atoms.size(), r.bonds.size());
    s += line;
    for (size_t i = 0; i < r.atoms.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu C%zu 0.0000 0.0000 0.0000 C.2 1 CAGE 0.0000\n", i + 1, i + 1);
        s += line;
    }
    s += "@<TRIPOS>BOND\n";
    for (size_t k = 0; k < r.bonds.size(); ++k) {
        std::snprintf(line, sizeof line, "%zu %d %d %d\n", k + 1, r.bonds[k].a, r.bonds[k].b, r.bonds[k].order);
        s += line;
    }
    return s;
}

TEST(CageOrder, FullereneBuildsInEveryAtomOrder)
{
    const auto base = hxtest::sdrecords(hxtest::run("halvex -i t=smiles -d no3d -o t=sdf", std::string(c60) + " c60\n").out);
    ASSERT_EQ(base.size(), 1u);
    ASSERT_EQ(base[0].atoms.size(), 60u);
    ASSERT_EQ(base[0].bonds.size(), 90u);

    constexpr int orders = 24;
    std::mt19937 rng(1996);
    std::string sd, mol2;
    for (int k = 0; k < orders; ++k) {
        const auto r = reordered(base[0], shuffled(60, rng), shuffled(90, rng));
        sd += sdtext(r, "order" + std::to_string(k));
        mol2 += mol2text(r, "order" + std::to_string(k));
    }
    for (const auto &[type, input] : {std::pair{"sdf", sd}, std::pair{"mol2", mol2}}) {
        SCOPED_TRACE(type);
        const auto res = hxtest::run(std::string("halvex -i t=") + type + " -d wh -o t=sdf", input);
        EXPECT_THAT(res.msg, HasSubstr(std::to_string(orders) + " record(s) read, " + std::to_string(orders) + " converted"));
        EXPECT_THAT(res.msg, Not(HasSubstr("ERROR")));
        const auto models = hxtest::sdrecords(res.out);
        ASSERT_EQ(models.size(), static_cast<size_t>(orders));
        for (const auto &m : models) {
            SCOPED_TRACE(m.name);
            ASSERT_EQ(m.atoms.size(), 60u);
            ASSERT_EQ(m.bonds.size(), 90u);
            // A closed cage: every bond of aromatic length, every atom on
            // one sphere.
            double shortest = 1e9, longest = 0.0;
            for (const auto &b : m.bonds) {
                shortest = std::min(shortest, hxtest::sddist(m, b.a, b.b));
                longest = std::max(longest, hxtest::sddist(m, b.a, b.b));
            }
            EXPECT_GT(shortest, 1.33);
            EXPECT_LT(longest, 1.50);
            std::array<double, 3> c{0.0, 0.0, 0.0};
            for (const auto &a : m.atoms)
                for (size_t k = 0; k < 3; ++k) c[k] += a.p[k] / 60.0;
            double inner = 1e9, outer = 0.0;
            for (const auto &a : m.atoms) {
                const auto d = hxtest::sdsub(a.p, c);
                inner = std::min(inner, std::sqrt(hxtest::sddot(d, d)));
                outer = std::max(outer, std::sqrt(hxtest::sddot(d, d)));
            }
            EXPECT_GT(inner, 3.3);
            EXPECT_LT(outer, 3.75);
        }
    }
}

}  // namespace
