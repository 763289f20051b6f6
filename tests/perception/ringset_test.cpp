// Ring perception on molecules built bond by bond: the published ring list
// must be a minimum cycle basis, listed smallest first, with the ring flags
// set on exactly the ring atoms and ring bonds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/trace.h"
#include "perception/cyclespace.h"
#include "perception/ringperception.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using hx::perception::ringset;

using edges = std::vector<std::pair<int, int>>;

// Makes curmol from an edge list (atoms 1..n, all carbon); fragments are
// the blocks given by their first atoms.
void buildgraph(int n, const edges &e, const std::vector<int> &fragstart = {1})
{
    core::freecur();
    curmol = core::newmol(n);
    curmol->nat = n;
    for (int i = 1; i <= n; ++i) curmol->at(i).sy = 6;
    for (auto [a, b] : e) ASSERT_EQ(core::setbond(a, b, 1), 1) << a << "-" << b;
    curmol->nfrag = static_cast<int>(fragstart.size());
    for (size_t f = 0; f < fragstart.size(); ++f) {
        curmol->ffirst.push_back(fragstart[f]);
        curmol->flast.push_back(f + 1 < fragstart.size() ? fragstart[f + 1] - 1 : n);
    }
}

// A SMILES-like skeleton: one atom per letter, ring-closure digits and %nn,
// branches, '.' between fragments; bond symbols are ignored.
struct skelgraph {
    int n = 0;
    edges e;
    std::vector<int> frags{1};
};

skelgraph parseskeleton(const std::string &smi)
{
    skelgraph g;
    std::map<int, int> open;
    std::vector<int> stack;
    int prev = 0;
    for (size_t i = 0; i < smi.size(); ++i) {
        const char c = smi[i];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            ++g.n;
            if (prev) g.e.emplace_back(prev, g.n);
            prev = g.n;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '%') {
            int d = c - '0';
            if (c == '%') {
                d = (smi[i + 1] - '0') * 10 + (smi[i + 2] - '0');
                i += 2;
            }
            if (open.count(d)) {
                g.e.emplace_back(open[d], prev);
                open.erase(d);
            } else {
                open[d] = prev;
            }
        } else if (c == '(') {
            stack.push_back(prev);
        } else if (c == ')') {
            prev = stack.back();
            stack.pop_back();
        } else if (c == '.') {
            g.frags.push_back(g.n + 1);
            prev = 0;
        }
    }
    return g;
}

void skeleton(const std::string &smi)
{
    const skelgraph g = parseskeleton(smi);
    buildgraph(g.n, g.e, g.frags);
}

const char *const c60 =
    "C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8C%10=C%10C%11="
    "C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5C(=C81)C%10=C23";

std::vector<std::vector<int>> ringlist()
{
    std::vector<std::vector<int>> out;
    size_t p = static_cast<size_t>(nring) + 1;
    for (int r = 1; r <= nring; ++r) {
        const size_t k = static_cast<size_t>(rings[static_cast<size_t>(r)]);
        out.emplace_back(rings.begin() + static_cast<ptrdiff_t>(p), rings.begin() + static_cast<ptrdiff_t>(p + k));
        p += k;
    }
    EXPECT_EQ(rings.size(), p) << "ring list holds exactly its rings";
    return out;
}

std::vector<int> sizes(const std::vector<std::vector<int>> &rl)
{
    std::vector<int> s;
    for (const auto &r : rl) s.push_back(static_cast<int>(r.size()));
    return s;
}

std::vector<int> counted(std::initializer_list<std::pair<int, int>> sizecounts)
{
    std::vector<int> s;
    for (auto [size, count] : sizecounts) s.insert(s.end(), static_cast<size_t>(count), size);
    return s;
}

// Every ring a cycle of curmol; the bond sets independent over GF(2).
void expectbasis(const std::vector<std::vector<int>> &rl)
{
    std::map<std::pair<int, int>, int> bondno;
    std::vector<std::vector<int>> ringbonds;
    for (const auto &r : rl) {
        std::vector<int> row;
        for (size_t j = 0; j < r.size(); ++j) {
            const int a = std::min(r[j], r[(j + 1) % r.size()]), b = std::max(r[j], r[(j + 1) % r.size()]);
            ASSERT_NE(core::bndord(a, b), 0) << "ring atoms " << a << " and " << b << " not bonded";
            row.push_back(bondno.emplace(std::make_pair(a, b), static_cast<int>(bondno.size())).first->second);
        }
        std::vector<int> sorted = r;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "atom twice in a ring";
        ringbonds.push_back(row);
    }
    // Gaussian elimination on rows of 64-bit words: full rank means
    // independent.
    const size_t nw = (bondno.size() + 63) / 64;
    std::vector<std::vector<uint64_t>> rows;
    for (const auto &rb : ringbonds) {
        std::vector<uint64_t> row(nw, 0);
        for (int k : rb) row[static_cast<size_t>(k) / 64] ^= uint64_t{1} << (k % 64);
        rows.push_back(row);
    }
    size_t rank = 0;
    for (size_t col = 0; col < nw * 64 && rank < rows.size(); ++col) {
        const size_t w = col / 64;
        const uint64_t bit = uint64_t{1} << (col % 64);
        size_t p = rank;
        while (p < rows.size() && !(rows[p][w] & bit)) ++p;
        if (p == rows.size()) continue;
        std::swap(rows[p], rows[rank]);
        for (size_t r = rank + 1; r < rows.size(); ++r)
            if (rows[r][w] & bit)
                for (size_t c = w; c < nw; ++c) rows[r][c] ^= rows[rank][c];
        ++rank;
    }
    EXPECT_EQ(rank, rows.size()) << "ring set is dependent";
}

int nbonds()
{
    int n = 0;
    for (int a = 1; a <= curmol->nat; ++a)
        for (int s = 0; s < maxnb; ++s) n += curmol->at(a).nb[s] > a;
    return n;
}

struct basiscase {
    const char *name;
    const char *smiles;
    std::vector<int> sizes;  // the minimum cycle basis, ascending
};

std::ostream &operator<<(std::ostream &os, const basiscase &c)
{
    return os << c.smiles;
}

class MinimumBasis : public testing::TestWithParam<basiscase> {};

TEST_P(MinimumBasis, SizesCountAndIndependence)
{
    const basiscase &c = GetParam();
    skeleton(c.smiles);
    ringset(1);
    const auto rl = ringlist();
    EXPECT_EQ(nring, nbonds() - curmol->nat + curmol->nfrag);
    EXPECT_EQ(sizes(rl), c.sizes);
    expectbasis(rl);
}

INSTANTIATE_TEST_SUITE_P(
    Molecules, MinimumBasis,
    testing::Values(
        basiscase{"benzene", "C1=CC=CC=C1", {6}},
        basiscase{"naphthalene", "c1ccc2ccccc2c1", {6, 6}},
        basiscase{"cubane", "C12C3C4C1C5C2C3C45", counted({{4, 5}})},
        basiscase{"adamantane", "C1C2CC3CC1CC(C2)C3", {6, 6, 6}},
        basiscase{"norbornane", "C1CC2CCC1C2", {5, 5}},
        basiscase{"gonane", "C1CCC2C(C1)CCC3C2CCC4CCCC34", {5, 6, 6, 6}},
        basiscase{"two_fragments", "C1CC1C.CC1CCCC1", {3, 5}},
        basiscase{"C60", c60, counted({{5, 12}, {6, 19}})}),
    [](const testing::TestParamInfo<basiscase> &i) { return std::string(i.param.name); });

TEST(Ringset, BenzeneStartsAtItsLowestAtomAndFlagsRingsOnly)
{
    skeleton("CC1=CC=CC=C1");  // toluene: atom 1 is the methyl group
    ringset(1);
    ASSERT_EQ(nring, 1);
    EXPECT_EQ(rings[0], 1);
    const auto rl = ringlist();
    EXPECT_EQ(rl[0], (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(curmol->at(1).alabel & aring, 0);
    for (int a = 2; a <= 7; ++a) EXPECT_NE(curmol->at(a).alabel & aring, 0) << a;
    EXPECT_EQ(core::getbflg(1, 2) & bring, 0);
    EXPECT_EQ(core::getbflg(2, 1) & bring, 0);
    for (auto [a, b] : edges{{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 2}}) {
        EXPECT_NE(core::getbflg(a, b) & bring, 0) << a << "-" << b;
        EXPECT_NE(core::getbflg(b, a) & bring, 0) << b << "-" << a;
    }
}

TEST(Ringset, NoBondsOrNoRings)
{
    buildgraph(3, {});
    ringset(1);
    EXPECT_TRUE(rings.empty());
    EXPECT_EQ(nring, 0);
    skeleton("CC(C)CC");
    ringset(1);
    EXPECT_TRUE(rings.empty());
    EXPECT_EQ(nring, 0);
    for (int a = 1; a <= curmol->nat; ++a) EXPECT_EQ(curmol->at(a).alabel & aring, 0);
}

TEST(Ringset, StaleFragmentBoundsStillGiveEveryRing)
{
    // Two rings in separate parts, but the record claims one fragment.
    buildgraph(8, {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 4}});
    ringset(1);
    EXPECT_EQ(sizes(ringlist()), (std::vector<int>{3, 5}));
}

TEST(Ringset, DependentGreedyChoiceFallsBackToTheSlowSearch)
{
    // Here the bond-count independence test of the main search accepts a
    // ring that is the sum of rings chosen before it.
    const edges e{{1, 2}, {1, 8}, {1, 12}, {2, 3}, {2, 6}, {2, 11}, {3, 4}, {3, 5},
                  {3, 9}, {4, 7}, {4, 8}, {4, 10}, {5, 12}, {5, 14}, {5, 15}, {6, 9},
                  {6, 14}, {7, 13}, {8, 12}, {10, 14}, {11, 15}, {14, 15}};
    std::vector<bondrow> triples;
    for (auto [a, b] : e) triples.push_back({a, b, 1});
    std::vector<int> out;
    EXPECT_EQ(perception::fastring(15, static_cast<int>(triples.size()), triples, out), -3);

    buildgraph(15, e);
    ringset(1);
    const auto rl = ringlist();
    EXPECT_EQ(nring, 8);
    EXPECT_EQ(perception::ringchk(), 1);
    expectbasis(rl);
}

TEST(Ringchk, RingWithAChordFails)
{
    // Bicyclo[1.1.0]butane listed as one 4-ring: atoms 1 and 3 are bonded.
    buildgraph(4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
    rings = {1, 4, 1, 2, 3, 4};
    nring = 1;
    EXPECT_EQ(perception::ringchk(), 0);
    rings = {2, 3, 3, 1, 2, 3, 1, 3, 4};
    nring = 2;
    EXPECT_EQ(perception::ringchk(), 1);
    ringset(1);
    EXPECT_EQ(sizes(ringlist()), (std::vector<int>{3, 3}));
}

// The incidence graph of the generalised quadrangle W(5): 156 points and
// 156 lines of PG(3,5) isotropic under a symplectic form, six on each; the
// smallest graph of six neighbours per atom without rings below eight. Its
// 625 rings of eight need more than 18 list words per atom.
void quadranglecage()
{
    constexpr int q = 5;
    using vec = std::array<int, 4>;
    auto norm = [](vec v) {
        for (int i = 0; i < 4; ++i)
            if (v[static_cast<size_t>(i)] % q) {
                int inv = 1;
                while (v[static_cast<size_t>(i)] * inv % q != 1) ++inv;
                for (int &x : v) x = x * inv % q;
                break;
            }
        return v;
    };
    std::vector<vec> pts;
    for (int c = 1; c < q * q * q * q; ++c) {
        const vec v{c % q, c / q % q, c / (q * q) % q, c / (q * q * q)};
        if (norm(v) == v) pts.push_back(v);
    }
    std::map<vec, int> idx;
    for (size_t i = 0; i < pts.size(); ++i) idx[pts[i]] = static_cast<int>(i) + 1;
    auto form = [](const vec &x, const vec &y) { return ((x[0] * y[1] - x[1] * y[0] + x[2] * y[3] - x[3] * y[2]) % q + q) % q; };
    std::map<std::vector<int>, int> lines;
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j) {
            if (form(pts[i], pts[j]) != 0) continue;
            std::vector<int> l;
            for (int a = 0; a < q; ++a)
                for (int b = 0; b < q; ++b) {
                    if (!a && !b) continue;
                    vec v;
                    for (size_t k = 0; k < 4; ++k) v[k] = (a * pts[i][k] + b * pts[j][k]) % q;
                    l.push_back(idx[norm(v)]);
                }
            std::sort(l.begin(), l.end());
            l.erase(std::unique(l.begin(), l.end()), l.end());
            lines.emplace(l, 0);
        }
    const int np = static_cast<int>(pts.size());
    edges e;
    int ln = np;
    for (auto &[l, no] : lines) {
        no = ++ln;
        for (int p : l) e.emplace_back(p, no);
    }
    std::sort(e.begin(), e.end());
    buildgraph(ln, e);
}

TEST(Ringset, DenseCageOutgrowsEighteenWordsPerAtom)
{
    quadranglecage();
    ASSERT_EQ(curmol->nat, 312);
    ASSERT_EQ(nbonds(), 936);
    ringset(1);
    const auto rl = ringlist();
    EXPECT_EQ(sizes(rl), counted({{8, 625}}));
    EXPECT_GT(rings.size(), static_cast<size_t>(18 * curmol->nat));
    expectbasis(rl);
}

// A parallelogram of w x h hexagons, honeycomb in brick-wall form.
void hexsheet(int w, int h)
{
    const int cols = 2 * w + 2, rowsn = h + 1;
    auto id = [cols](int r, int c) { return r * cols + c + 1; };
    edges e;
    for (int r = 0; r < rowsn; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c + 1 < cols) e.emplace_back(id(r, c), id(r, c + 1));
            if (r + 1 < rowsn && (c + r) % 2 == 0) e.emplace_back(id(r, c), id(r + 1, c));
        }
    buildgraph(rowsn * cols, e);
}

TEST(Ringset, LargeFusedSheet)
{
    hexsheet(12, 12);
    ringset(1);
    const auto rl = ringlist();
    EXPECT_EQ(nring, nbonds() - curmol->nat + 1);
    EXPECT_EQ(sizes(rl), std::vector<int>(static_cast<size_t>(nring), 6));
    expectbasis(rl);
}


// n six-rings fused in a row (perhydroacene): a ladder of 2n + 2 rungs.
void hexladder(int n)
{
    edges e;
    const int top = 2 * n + 1;  // atoms per rail
    for (int k = 1; k < top; ++k) {
        e.emplace_back(k, k + 1);
        e.emplace_back(top + k, top + k + 1);
    }
    for (int k = 1; k <= top; k += 2) e.emplace_back(k, top + k);
    buildgraph(2 * top, e);
}

struct largecase {
    const char *name;
    void (*make)();
    std::vector<int> sizes;  // the minimum cycle basis, ascending
};

void PrintTo(const largecase &c, std::ostream *os)
{
    *os << c.name;
}

class LargeRingSystems : public testing::TestWithParam<largecase> {};

TEST_P(LargeRingSystems, SizesCountAndIndependence)
{
    const largecase &c = GetParam();
    c.make();
    ringset(1);
    const auto rl = ringlist();
    EXPECT_EQ(nring, nbonds() - curmol->nat + 1);
    EXPECT_EQ(sizes(rl), c.sizes);
    expectbasis(rl);
    std::vector<char> inring(static_cast<size_t>(curmol->nat) + 1, 0);
    for (const auto &r : rl)
        for (int a : r) inring[static_cast<size_t>(a)] = 1;
    for (int a = 1; a <= curmol->nat; ++a) EXPECT_EQ((curmol->at(a).alabel & aring) != 0, inring[static_cast<size_t>(a)] != 0) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Systems, LargeRingSystems,
    testing::Values(
        largecase{"sheet_20x20", [] { hexsheet(20, 20); }, counted({{6, 400}})},
        largecase{"sheet_40x40", [] { hexsheet(40, 40); }, counted({{6, 1600}})},
        largecase{"ladder_300", [] { hexladder(300); }, counted({{6, 300}})},
        // C0C1...C9C0C1...: in every 20 atoms nine 4-rings and one 11-ring.
        largecase{"polycycle_2000",
                  [] {
                      std::string s;
                      for (int i = 0; i < 2000; ++i) s += "C" + std::to_string(i % 10);
                      skeleton(s);
                  },
                  counted({{4, 900}, {11, 100}})}),
    [](const testing::TestParamInfo<largecase> &i) { return std::string(i.param.name); });

// A fixed order of the atoms 1..n drawn from rng, the same with every
// standard library (std::shuffle is not).
std::vector<int> shuffled(int n, std::mt19937 &rng)
{
    std::vector<int> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = i + 1;
    for (size_t i = p.size(); i-- > 1;) std::swap(p[i], p[rng() % (i + 1)]);
    return p;
}

// A piece of the diamond lattice: the sites in a cube of edge l quarter
// cells with the bonds between them, less the atoms left with fewer than
// two bonds. Its smallest rings are the chair six-rings of adamantane.
skelgraph diamondcage(int l)
{
    using site = std::array<int, 3>;
    std::map<site, int> id;
    for (int x = 0; x <= l; ++x)
        for (int y = 0; y <= l; ++y)
            for (int z = 0; z <= l; ++z)
                if (x % 2 == y % 2 && y % 2 == z % 2 && (x + y + z) % 4 == (x % 2 ? 3 : 0)) id[{x, y, z}] = 0;
    std::map<site, std::vector<site>> nb;
    for (const auto &[p, unused] : id)
        for (const site d : {site{1, 1, 1}, site{1, -1, -1}, site{-1, 1, -1}, site{-1, -1, 1}})
            for (int sgn : {1, -1}) {
                const site q{p[0] + sgn * d[0], p[1] + sgn * d[1], p[2] + sgn * d[2]};
                if (id.count(q)) nb[p].push_back(q);
            }
    for (bool more = true; more;) {
        more = false;
        for (auto it = id.begin(); it != id.end();) {
            int deg = 0;
            for (const site &q : nb[it->first]) deg += static_cast<int>(id.count(q));
            if (deg < 2) {
                it = id.erase(it);
                more = true;
            } else {
                ++it;
            }
        }
    }
    skelgraph g;
    for (auto &[p, no] : id) no = ++g.n;
    for (const auto &[p, no] : id)
        for (const site &q : nb[p])
            if (id.count(q) && id[q] > no) g.e.emplace_back(no, id[q]);
    return g;
}

struct ordercase {
    const char *name;
    skelgraph (*make)();
    std::vector<int> sizes;  // the minimum cycle basis, ascending
};

void PrintTo(const ordercase &c, std::ostream *os)
{
    *os << c.name;
}

class AtomOrder : public testing::TestWithParam<ordercase> {};

// The main search and the fall-back search each give a smallest ring set
// in every order of the atoms and bonds; the greedy choices once kept a
// larger ring in about one order in ten.
TEST_P(AtomOrder, SmallestRingSetInEveryOrder)
{
    const ordercase &c = GetParam();
    const skelgraph g = c.make();
    std::mt19937 rng(20240611);
    for (int k = 0; k < 40; ++k) {
        const std::vector<int> p = shuffled(g.n, rng);
        edges e;
        for (auto [a, b] : g.e) e.emplace_back(p[static_cast<size_t>(a - 1)], p[static_cast<size_t>(b - 1)]);
        for (size_t i = e.size(); i-- > 1;) std::swap(e[i], e[rng() % (i + 1)]);
        buildgraph(g.n, e);
        ringset(1);
        auto rl = ringlist();
        EXPECT_EQ(sizes(rl), c.sizes) << "order " << k;
        expectbasis(rl);
        perception::sssr(1);
        rl = ringlist();
        EXPECT_EQ(sizes(rl), c.sizes) << "order " << k << ", fall-back search";
        expectbasis(rl);
    }
}

INSTANTIATE_TEST_SUITE_P(Cages, AtomOrder,
                         testing::Values(ordercase{"C60", [] { return parseskeleton(c60); }, counted({{5, 12}, {6, 19}})},
                                         ordercase{"diamond_lattice", [] { return diamondcage(8); }, counted({{6, 38}})}),
                         [](const testing::TestParamInfo<ordercase> &i) { return std::string(i.param.name); });

TEST(Ringspan, RingWithoutANewBondIsKeptOnlyWhenIndependent)
{
    // The triangular prism 1-2-3 / 4-5-6: after its three squares the top
    // triangle brings no new bond but is independent of them; the bottom
    // one is then the sum of the four.
    buildgraph(6, {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}});
    perception::bondindex bx;
    bx.build();
    auto bondsof = [&bx](std::vector<int> ring) {
        std::vector<int> b;
        for (size_t j = 0; j < ring.size(); ++j) b.push_back(bx.find(ring[j], ring[(j + 1) % ring.size()]));
        return b;
    };
    perception::ringspan span(bx.count);
    for (const auto &square : {std::vector<int>{1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}}) {
        const auto b = bondsof(square);
        EXPECT_TRUE(span.add(b.data(), b.size()));
    }
    const auto top = bondsof({1, 2, 3}), bottom = bondsof({4, 5, 6});
    EXPECT_TRUE(span.add(top.data(), top.size()));
    EXPECT_FALSE(span.add(bottom.data(), bottom.size()));
    EXPECT_FALSE(span.add(top.data(), top.size()));
    EXPECT_EQ(span.rank(), 4);
}

TEST(Sssr, MinimumBasisOnACopyLeavesTheMoleculeAlone)
{
    skeleton(c60);
    core::bondlist();
    const mol before = *curmol;
    const int nb = nbond;
    perception::sssr(1);
    const auto rl = ringlist();
    EXPECT_EQ(rings[0], static_cast<int>(rings.size()));
    EXPECT_EQ(sizes(rl), counted({{5, 12}, {6, 19}}));
    expectbasis(rl);
    EXPECT_EQ(nbond, nb);
    EXPECT_EQ(std::memcmp(curmol->atoms.data(), before.atoms.data(), sizeof(atom) * 60), 0);

    buildgraph(2, {{1, 2}});
    perception::sssr(1);
    EXPECT_EQ(nring, 0);
    EXPECT_TRUE(rings.empty());
}

TEST(Sssr, DroppingThatKeepsALargeRingGivesWayToTheSmallestSet)
{
    // Dropping from the largest candidate down keeps a 12-ring round two
    // hexagons of benzo[ghi]perylene for one of them, and a 9-ring of
    // strychnine for its 7-ring.
    const struct {
        const char *smiles;
        std::vector<int> sizes;
    } cases[] = {
        {"c1cc2ccc3ccc4ccc5cccc6c(c1)c2c3c4c56", counted({{6, 6}})},
        {"O=C1CC2OCC=C3CN4CCC56C4CC3C2C5N1c7ccccc67", {5, 5, 6, 6, 6, 6, 7}},
    };
    for (const auto &c : cases) {
        skeleton(c.smiles);
        perception::sssr(1);
        const auto rl = ringlist();
        EXPECT_EQ(sizes(rl), c.sizes) << c.smiles;
        expectbasis(rl);
    }
}

TEST(Sssr, PruningThatFallsShortIsCompletedToABasis)
{
    // Dropping candidates from the largest down leaves five rings here, but
    // one of them is the sum of others.
    buildgraph(10, {{1, 2}, {2, 3}, {1, 4}, {4, 5}, {5, 6}, {1, 7}, {2, 8}, {2, 9}, {6, 10}, {5, 9}, {1, 10},
                    {6, 7}, {3, 5}, {6, 8}});
    perception::sssr(1);
    const auto rl = ringlist();
    EXPECT_EQ(sizes(rl), (std::vector<int>{4, 4, 5, 5, 5}));
    expectbasis(rl);
}

TEST(Sssr, ACountOtherThanTheClosureBondsIsSaidUnderTheWarningSwitchAndStands)
{
    // The readers refuse a bond that finds no slot, and on molecules with
    // whole bonds the pruning has ended at as many rings as closure bonds
    // wherever tried: the warning is met here on molecules with a bond
    // listed on one side only (the state a bond set on an atom whose six
    // slots are full leaves). Atom 9 lists atom 1: six rings, each with a
    // bond of its own, for five closures. Atom 1 lists atom 4 of the
    // triangle 2-3-4: the triangle alone for two closures.
    auto onesided = [] {
        buildgraph(9, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {6, 7}, {1, 8}});
        ASSERT_EQ(core::setbond1(9, 1, 1), 1);
        for (auto [a, b] : edges{{2, 8}, {6, 3}, {6, 9}, {7, 9}, {4, 7}, {2, 5}}) ASSERT_EQ(core::setbond(a, b, 1), 1);
    };
    auto fewer = [] {
        buildgraph(4, {{1, 2}, {2, 3}, {3, 4}, {2, 4}});
        ASSERT_EQ(core::setbond1(1, 4, 1), 1);
    };
    auto whole = [] {
        buildgraph(9, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {6, 7}, {1, 8}, {2, 8}, {6, 3}, {6, 9}, {7, 9}, {4, 7},
                       {2, 5}});
    };
    const struct {
        const char *what;
        void (*build)();
        int wrn;
        const char *message;
        std::vector<int> sizes;
    } cases[] = {
        {"a bond on one side", onesided, 1, "\nWARNING sssr(): Bad ring number found: 6 (SSSR: 5)\n",
         {3, 3, 3, 3, 3, 4}},
        {"a bond on one side, warnings off", onesided, 0, "", {3, 3, 3, 3, 3, 4}},
        {"a bond on one side, fewer", fewer, 1, "\nWARNING sssr(): Bad ring number found: 1 (SSSR: 2)\n", {3}},
        {"whole bonds", whole, 1, "", {3, 3, 3, 3, 4}},
    };
    const tprintf_t kept = tprintf;
    const int keptwrn = trace.wrn;
    tprintf = hxtest::keepsaid;
    for (const auto &c : cases) {
        c.build();
        trace.wrn = c.wrn;
        hxtest::said.clear();
        perception::sssr(1);
        EXPECT_EQ(hxtest::said, c.message) << c.what;
        EXPECT_EQ(sizes(ringlist()), c.sizes) << c.what;
    }
    trace.wrn = keptwrn;
    tprintf = kept;
}

TEST(Shortcycles, CompleteGraphOfFourGivesItsTriangles)
{
    buildgraph(4, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}});
    const auto c = perception::shortcycles();
    EXPECT_EQ(sizes(c), (std::vector<int>{3, 3, 3, 3}));
    expectbasis({c[0], c[1], c[2]});
}

TEST(Shortcycles, BondListedOnOneSideOnly)
{
    // A full slot list can leave a bond on one atom's list only.
    buildgraph(4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}});
    for (int &nb : curmol->at(1).nb)
        if (nb == 4) nb = 0;
    const perception::bondindex bx = [] {
        perception::bondindex b;
        b.build();
        return b;
    }();
    EXPECT_EQ(bx.find(1, 4), bx.find(4, 1));
    EXPECT_GE(bx.find(1, 4), 0);
    for (const auto &ring : perception::shortcycles()) EXPECT_GE(ring.size(), 3u);
}

TEST(Graphutils, BfspathRmatomDelbond)
{
    // 1-2-3-4-5 with a branch 3-6; atom 7 apart.
    buildgraph(7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {3, 6}});
    EXPECT_EQ(perception::bfspath(5, 1), (std::vector<int>{3, 4, 3, 2}));
    EXPECT_EQ(perception::bfspath(2, 1), (std::vector<int>{0}));
    EXPECT_TRUE(perception::bfspath(7, 1).empty());

    perception::delbond(3, 4);
    EXPECT_EQ(core::bndord(3, 4), 0);
    EXPECT_EQ(core::bndord(4, 3), 0);
    EXPECT_TRUE(perception::bfspath(5, 1).empty());

    perception::rmatom(2);
    EXPECT_EQ(curmol->nat, 6);
    EXPECT_EQ(curmol->at(1).nb[0], 0);                   // the slot that named atom 2
    EXPECT_EQ(core::bndord(2, 5), 1);                  // old 3-6 is now 2-5
    EXPECT_EQ(curmol->at(6).sy, 6);                      // old atom 7
    EXPECT_EQ(curmol->atoms[6].sy, 0);                   // the freed last record
}

std::string capture(void (*print)(FILE *))
{
    FILE *fp = std::tmpfile();
    print(fp);
    std::rewind(fp);
    std::string s;
    for (int c; (c = std::fgetc(fp)) != EOF;) s += static_cast<char>(c);
    std::fclose(fp);
    return s;
}

TEST(Dumps, RingListAndAtomTable)
{
    buildgraph(4, {{1, 2}, {2, 3}, {3, 1}, {3, 4}});
    core::setbond(1, 2, 2);
    core::setbflg(1, 2, barom);
    curmol->at(1).alabel |= aarom;
    curmol->at(4).hash = -7;
    ringset(1);
    EXPECT_EQ(capture(perception::prrings),
              "\n*** List of rings: ***"
              "\n No. size   atoms "
              "\n-------------------------------------"
              "\n  1    3   1  2  3 "
              "\n-------------------------------------\n");
    const std::string rule = "\n -------------------------------------------------------------------";
    EXPECT_EQ(capture(perception::pratoms),
              rule + "\n no  | sy | st | ch | ra | la | ha | fe |     hash     | neighbours        " + rule +
                  "\n  1  |~C  |  0 |  0 |  0 |  0  | 0 |  0 |            0 | ~=2  -3 "
                  "\n  2  | C  |  0 |  0 |  0 |  0  | 0 |  0 |            0 | ~=1  -3 "
                  "\n  3  | C  |  0 |  0 |  0 |  0  | 0 |  0 |            0 |  -2  -1  -4 "
                  "\n  4  | C  |  0 |  0 |  0 |  0  | 0 |  0 |           -7 |  -3 " +
                  rule + "\n");
    nring = 0;
    EXPECT_EQ(capture(perception::prrings), "");
    EXPECT_EQ(perception::bochar(3), '#');
    EXPECT_EQ(perception::bochar(0), ' ');
}

}  // namespace
