// The torsion-angle library and the torsion records: the built-in table
// against data/torlib.txt, matching and symmetry of real molecules, the
// potentials over every row, the preferred angles and the report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builder/fragments.h"
#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "builder/prepgeom.h"
#include "builder/torlib.h"
#include "builder/torpot.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "perception/prepare.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::HasSubstr;

// curmol as the build sees it: hydrogens made atoms, perceived, set up.
void setup(const std::string &smiles)
{
    tprintf = core::nolog;
    ASSERT_EQ(hxtest::smilesmol(smiles), 2) << smiles;
    addhkeep();
    perception::perceive(curmol);
    prepgeom();
}

const torrec *record(int a, int b)
{
    for (const torrec &t : torchain())
        if (t.a == std::min(a, b) && t.b == std::max(a, b)) return &t;
    return nullptr;
}

// A record of one library row alone, in its own frame.
torrec alone(const tlibrow &row, int period = 360)
{
    torrec t;
    t.npair = 1;
    t.row[0] = &row;
    t.period = period;
    torpot(t);
    tormin(t, 25.0);
    minsort(t);
    return t;
}

std::vector<std::vector<std::string>> filerows()
{
    std::ifstream f(std::string(HALVEX_SOURCE_DIR) + "/data/torlib.txt");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string x; in >> x;) w.push_back(x);
        rows.push_back(w);
    }
    return rows;
}

TEST(TorLibTable, EqualsItsTextFileWithTheGivenRowsAndGenericRulesLast)
{
    const auto rows = filerows();
    ASSERT_EQ(static_cast<int>(rows.size()), ntlib);
    ASSERT_EQ(tlib().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const torlibsrc &s = *tlib()[i].src;
        const auto &w = rows[i];
        ASSERT_GE(w.size(), 10u);
        std::vector<std::string> got(s.text, s.text + 7);
        got.insert(got.end(), {s.code, std::to_string(s.period), std::to_string(s.range)});
        int total = 0;
        for (int k = 0; k < s.range / 10; ++k) {
            got.push_back(std::to_string(s.hist[k]));
            total += s.hist[k];
        }
        ASSERT_EQ(got, w) << "row " << i;
        EXPECT_GE(total, 12) << "row " << i;
        for (int k = 0; k < 4; ++k) EXPECT_GE(tlib()[i].patt.at[k].type, 0) << "row " << i;
    }
    const char *last[] = {"300086", "100226", "500001", "sp3-sp3", "sp2-sp3", "sp2-sp2",
                          "sp2=sp2", "Z-sp2-sp2", "E-sp2-sp2", "ar-sp3"};
    for (int k = 0; k < 10; ++k) EXPECT_STREQ(tlib()[tlib().size() - 10 + static_cast<size_t>(k)].src->code, last[k]);
    for (const char *rule : {"sp3-sp3", "sp2-sp3", "sp2-sp2", "sp2=sp2", "Z-sp2-sp2", "E-sp2-sp2", "ar-sp3"})
        ASSERT_NE(torrule(rule), nullptr) << rule;
    EXPECT_EQ(torrule("no such rule"), nullptr);
    // Stored in canonical order: C3 sorts before O3, H before CANY.
    EXPECT_STREQ(torpstr(tlib()[tlib().size() - 9].patt), "CANY 1 C3(H)(CANY) 1 O3 1 CANY");
    EXPECT_STREQ(torpstr(tlib()[tlib().size() - 10].patt), "C2 2 C2(CANY) 1 C2(CANY) 2 C2");
}

TEST(TorLibTable, IndexListsEveryRowOnceUnderItsKeyInLibraryOrder)
{
    std::vector<int> seen(tlib().size(), 0);
    std::string prev;
    for (const tlibidxrow &x : tlibidx()) {
        EXPECT_LT(prev, x.key);
        prev = x.key;
        for (size_t j = 0; j < x.row.size(); ++j) {
            const int r = x.row[j];
            seen[static_cast<size_t>(r)] += 1;
            EXPECT_EQ(torkey(tlib()[static_cast<size_t>(r)].patt), x.key);
            if (j > 0) {
                EXPECT_LT(x.row[j - 1], r);
            }
        }
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "row " << i;
    // The generic rows of the seven rules but ar-sp3 share one key: ANY, then a bond code 0.
    EXPECT_EQ(torkey(torrule("sp3-sp3")->patt), torkey(torrule("E-sp2-sp2")->patt));
    EXPECT_EQ(torkey(torrule("sp3-sp3")->patt).size(), 1u);
}

// Every potential is continuous in value, slope and curvature at its knots.
TEST(TorPotential, EveryRowGivesASmoothPeriodicPotential)
{
    constexpr double h = 10.0 * degrad;
    for (const tlibrow &row : tlib()) {
        const torrec t = alone(row);
        for (int i = 0; i < npieces; ++i) {
            const double *c = t.coef[i], *n = t.coef[(i + 1) % npieces];
            double v = 0, s = 0, k = 0;
            for (int p = 5; p >= 0; --p) v = v * h + c[p];
            for (int p = 5; p >= 1; --p) s = s * h + p * c[p];
            for (int p = 5; p >= 2; --p) k = k * h + p * (p - 1) * c[p];
            const double scale = 1.0 + std::fabs(v) + std::fabs(s) + std::fabs(k);
            ASSERT_NEAR(v, n[0], 1e-9 * scale) << row.src->code << " knot " << i + 1;
            ASSERT_NEAR(s, n[1], 1e-9 * scale) << row.src->code << " knot " << i + 1;
            ASSERT_NEAR(k, 2.0 * n[2], 1e-9 * scale) << row.src->code << " knot " << i + 1;
        }
        // splval and torene evaluate the same pieces; the slope is the derivative.
        for (double a = -3.0; a < 3.2; a += 0.37) {
            const double d = (splval(a + 1e-6, &t) - splval(a - 1e-6, &t)) / 2e-6;
            ASSERT_NEAR(torene(a, &t), d, 1e-3 * (1.0 + std::fabs(d))) << row.src->code << " at " << a;
        }
    }
}

TEST(TorPotential, GenericRowsAloneHaveTheirMinima)
{
    const torrec s3 = alone(*torrule("sp3-sp3"));
    EXPECT_EQ(std::vector<int>(s3.minang, s3.minang + s3.nmin), (std::vector<int>{60, 180, 300}));
    EXPECT_EQ(std::vector<int>(s3.minval, s3.minval + s3.nmin), (std::vector<int>{0, 0, 0}));
    torrec e = alone(*torrule("E-sp2-sp2"));
    ASSERT_GE(e.nmin, 1);
    EXPECT_EQ(e.minang[0], 180);
    EXPECT_EQ(e.minval[0], 0);
    const torrec s2 = alone(*torrule("sp2-sp2"), 180);
    EXPECT_EQ(std::vector<int>(s2.minang, s2.minang + s2.nmin), (std::vector<int>{0}));
    // A rigid record counts ten times.
    torrec r = alone(*torrule("sp3-sp3"));
    const double v = splval(0.3, &r);
    r.rigid = 1;
    EXPECT_DOUBLE_EQ(splval(0.3, &r), 10.0 * v);
    EXPECT_EQ(splval(0.3, nullptr), 0.0);
}

TEST(TorPotential, TheThirtyDegreeScanAddsWhatTheFineScanMisses)
{
    // The S-C(aryl) bond of thioanisole: the 5-degree scan finds 5, 90 and
    // 270 degrees only, fewer than a bond of a trigonal and a tetrahedral
    // atom wants; the 30-degree scan adds 180, as low as 5. Of the lowest
    // angles the build takes the one farthest from 0, and the methyl lies
    // in the ring plane, as thioanisole prefers.
    setup("CSc1ccccc1");
    const torrec *t = record(2, 3);
    ASSERT_NE(t, nullptr);
    const std::vector<int> ang(t->minang, t->minang + t->nmin);
    const auto at = std::find(ang.begin(), ang.end(), 180);
    ASSERT_NE(at, ang.end());
    EXPECT_EQ(t->minval[at - ang.begin()], t->minval[0]);
    const auto recs = hxtest::sdrecords(hxtest::run("halvex -i t=smiles -d wh", "CSc1ccccc1 thioanisole\n").out);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_NEAR(std::fabs(hxtest::sdtorsion(recs[0], 1, 2, 3, 8)), 180.0, 10.0);
    EXPECT_NEAR(hxtest::sdtorsion(recs[0], 1, 2, 3, 4), 0.0, 10.0);
}

TEST(TorPotential, AlkaneChainsPreferGaucheAndAnti)
{
    setup("CCCCCC");
    const torrec *t = record(3, 4);
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->mcode[0], 1000);
    ASSERT_GE(t->nmin, 3);
    std::vector<int> lowest(t->minang, t->minang + 3);
    std::sort(lowest.begin(), lowest.end());
    EXPECT_NEAR(lowest[0], 60, 10);
    EXPECT_NEAR(lowest[1], 180, 10);
    EXPECT_NEAR(lowest[2], 300, 10);
}

struct symcase {
    const char *smiles;
    int a, b;
    int period;
};

std::ostream &operator<<(std::ostream &os, const symcase &c)
{
    return os << c.smiles << " bond " << c.a << "-" << c.b;
}

std::string symname(const ::testing::TestParamInfo<symcase> &i)
{
    static const char *const names[] = {"TertButyl", "Trifluoromethyl", "Nitro", "Ethyl", "TertButylPair", "Butane"};
    return names[i.index];
}

class TorSymmetry : public ::testing::TestWithParam<symcase> {};

TEST_P(TorSymmetry, PeriodOfTheBond)
{
    setup(GetParam().smiles);
    const torrec *t = record(GetParam().a, GetParam().b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->period, GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(Groups, TorSymmetry,
                         ::testing::Values(symcase{"CC(C)(C)CCO", 2, 5, 120},   // tert-butyl
                                           symcase{"FC(F)(F)CCO", 2, 5, 120},   // CF3
                                           symcase{"CC[N+](=O)[O-]", 2, 3, 180},  // nitro
                                           symcase{"CCC(C)(C)C", 1, 2, 360},   // ethyl: CH3-CH2
                                           symcase{"CC(C)(C)C(C)(C)C", 2, 5, 120},
                                           symcase{"CCCC", 2, 3, 360}),
                         symname);

TEST(TorMatch, TransMarkedDoubleBondTakesTheRigidGenericRuleOverALibraryRow)
{
    setup("CC=CCC");  // no configuration: the library has a row
    const torrec *free = record(2, 3);
    ASSERT_NE(free, nullptr);
    EXPECT_LT(free->mcode[0], 1000);
    setup("C/C=C/CC");
    const torrec *t = record(2, 3);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->row[0], nullptr);
    EXPECT_STREQ(t->row[0]->src->code, "E-sp2-sp2");
    EXPECT_EQ(t->mcode[0], 1000);
    EXPECT_EQ(t->rigid, 1);
    EXPECT_EQ(t->minang[0], 180);
    setup("C/C=C\\CC");
    EXPECT_STREQ(record(2, 3)->row[0]->src->code, "Z-sp2-sp2");
}

TEST(TorMatch, BondsSelectedAreAcyclicBetweenTrigonalOrTetrahedralAtoms)
{
    setup("CC");  // ethane: no end with a heavy neighbour besides the other
    EXPECT_TRUE(torchain().empty());
    setup("C1CCCCC1CC#N");
    std::set<std::pair<int, int>> got;
    for (const torrec &t : torchain()) got.insert({t.a, t.b});
    // Ring bonds and the bond to the linear nitrile carbon are left out.
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{6, 7}}));
}

// The offsets say where each torsion of a bond lies against the reference
// torsion; the built model shows it.
TEST(TorMatch, OffsetsAgreeWithTheBuiltModel)
{
    const std::string smi = "CC(O)C(N)C(=O)OC(C)C";
    const auto recs = hxtest::sdrecords(hxtest::run("halvex -i t=smiles -d wh", smi + "\n").out);
    ASSERT_EQ(recs.size(), 1u);
    setup(smi);
    ASSERT_FALSE(torchain().empty());
    auto p = [&](int i) {
        const auto &x = recs[0].atoms[static_cast<size_t>(i - 1)].p;
        return vec3{x[0], x[1], x[2]};
    };
    int checked = 0;
    for (const torrec &t : torchain()) {
        const double ref = torang(p(t.refa), p(t.a), p(t.b), p(t.refd)) / degrad;
        for (int i = 0; i < t.npair; ++i) {
            const double got = torang(p(t.pa[i]), p(t.a), p(t.b), p(t.pd[i])) / degrad;
            EXPECT_NEAR(std::remainder(got - (ref - t.domega[i]), 360.0), 0.0, 15.0)
                << t.pa[i] << "-" << t.a << "-" << t.b << "-" << t.pd[i];
            checked += 1;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(TorMatch, ReftorGivesAPreferredAngleInTheTorsionsOwnFrame)
{
    setup("CCCCO");
    const torrec *t = record(2, 3);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->nmin, 0);
    double ang = 99.0;
    ASSERT_EQ(reftor(1, 2, 3, 4, ang, 0.0), 1);
    std::set<int> allowed;
    for (int i = 0; i < t->nmin; ++i)
        if (t->minval[i] == t->minval[0]) allowed.insert(normdeg(static_cast<int>(t->minang[i] - t->domega[0])));
    EXPECT_TRUE(allowed.count(static_cast<int>(std::lround(ang / degrad))));
    double again = 0.0;
    ASSERT_EQ(reftor(4, 3, 2, 1, again, 0.0), 1);  // either direction
    EXPECT_DOUBLE_EQ(again, ang);
    double untouched = 5.0;
    EXPECT_EQ(reftor(1, 2, 3, 2, untouched, 0.0), 0);
    EXPECT_EQ(reftor(1, 3, 4, 6, untouched, 0.0), 0);
    EXPECT_EQ(untouched, 5.0);
}

TEST(TorReport, ShowsRowsSymmetryPreferredAnglesAndPlot)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -# y", "C/C=C/C\n");
    EXPECT_THAT(r.msg, HasSubstr("\nINFORMATION goodtor(): TA types found:\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n--- Bond  2  3 ------------------------------------------------"
                                 "----------------\n   Symmetry: 360  (Rigid)\n"));
    EXPECT_THAT(r.msg, HasSubstr("   TA 1 2 3 4 (domega 0) code: E-sp2-sp2 score: 1000\n"
                                 "      ANY ANY ANY2 2 ANY2 ANY ANY                   code: E-sp2-sp2 score:  1000\n"
                                 "         { C3 1 C2(H) 2 C2(H) 1 C3 }\n"
                                 "   Preferred TA's:\n      180 "));
    EXPECT_THAT(r.msg, HasSubstr("\nPotential:\n"));
    const size_t at = r.msg.find("\nPotential:\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream plot(r.msg.substr(at + 12));
    std::vector<std::string> lines(20);
    for (std::string &l : lines) std::getline(plot, l);
    // Labels: the largest value on top, its half in the middle, 0 at the bottom axis.
    const double vmax = std::stod(lines[0].substr(0, 5)), half = std::stod(lines[9].substr(0, 5));
    EXPECT_GT(vmax, 0.0);
    EXPECT_NEAR(half, vmax / 2.0, 0.1);
    EXPECT_EQ(lines[18].substr(0, 6), "   0  ");
    for (const std::string &l : lines) EXPECT_EQ(l.size(), 79u);
    // The minimum at 180 sits on the zero line at both ends, the maximum at 0 on top.
    EXPECT_EQ(lines[18][6], 'S');
    EXPECT_EQ(lines[18][78], 'S');
    EXPECT_EQ(lines[0][6 + 36], 'S');
}

TEST(TorReport, VersionLineCountsTheLibraryRows)
{
    std::string out, err;
    ASSERT_EQ(hxtest::runcommand("-i t=smiles", "CC\n", out, err), 0);
    EXPECT_THAT(err, HasSubstr("Torsion angle library:\n   Version December, 1999 (" + std::to_string(ntlib) +
                               " patterns)\n"));
}

// The positions of a pattern widened together, in search order: by number
// of positions, and for each number the sets in lexicographic order of the
// positions 0 (atom a), 1 (atom d), 2 (atom b), 3 (atom c); bit i stands
// for position i.
std::vector<int> wideningorder()
{
    std::vector<int> order;
    for (int k = 0; k <= 4; ++k) {
        std::vector<std::vector<int>> sets;
        for (int m = 0; m < 16; ++m) {
            std::vector<int> pos;
            for (int i = 0; i < 4; ++i)
                if (m & (1 << i)) pos.push_back(i);
            if (static_cast<int>(pos.size()) == k) sets.push_back(pos);
        }
        std::sort(sets.begin(), sets.end());
        for (const auto &pos : sets) {
            int m = 0;
            for (int i : pos) m |= 1 << i;
            order.push_back(m);
        }
    }
    return order;
}

// The library row a pattern widened at the flagged positions finds: the
// best-scoring row under its key, the first of equal ones, null for none.
const tlibrow *libsearch(const torpat &query, int flags)
{
    torpat p = query;
    if (!torwiden(p, flags)) return nullptr;
    torcanon(p);
    const std::string key = torkey(p);
    for (const tlibidxrow &x : tlibidx()) {
        if (x.key != key) continue;
        const tlibrow *best = nullptr;
        int bests = 0;
        for (int r : x.row) {
            const int sc = torscore(p, tlib()[static_cast<size_t>(r)].patt);
            if (sc > bests) {
                bests = sc;
                best = &tlib()[static_cast<size_t>(r)];
            }
            if (bests >= 1000) break;
        }
        return best;
    }
    return nullptr;
}

// Rows and codes of every torsion of a record of a bond without a
// configuration: the exact or widened patterns of torsions between heavy
// atoms first; when none of them finds a row, the once and the twice
// reduced patterns. Nothing found: all null (the generic rule).
std::vector<std::pair<const tlibrow *, int>> expectedrows(const torrec &t)
{
    static const std::vector<int> order = wideningorder();
    std::vector<std::pair<const tlibrow *, int>> m(static_cast<size_t>(t.npair), {nullptr, 0});
    auto search = [&](int i, const torpat &p, int base) {
        for (int flags : order)
            if (const tlibrow *r = libsearch(p, flags)) {
                m[static_cast<size_t>(i)] = {r, base + std::popcount(static_cast<unsigned>(flags))};
                return true;
            }
        return false;
    };
    auto heavy = [&](int i) { return curmol->at(t.pa[i]).sy != 1 && curmol->at(t.pd[i]).sy != 1; };
    bool any = false;
    for (int i = 0; i < t.npair; ++i)
        if (heavy(i)) any = search(i, t.patt[i], 0) || any;
    if (!any)
        for (int i = 0; i < t.npair; ++i) {
            if (!heavy(i)) continue;
            torpat p = t.patt[i];
            torred1(p);
            if (search(i, p, 10)) continue;
            torred2(p);
            search(i, p, 100);
        }
    return m;
}

TEST(TorMatch, EveryBondGetsTheRowOfTheFirstWideningOrTheRuleOfItsHybridisation)
{
    // Torsion p-a-b-q of a molecule: the row (code) it is given, how it was
    // found (0 exact, 1 to 4 widened positions, plus 10 or 100 for the once
    // or twice reduced pattern, 1000 for a generic rule on the first torsion
    // of the bond), and, where given, its pattern.
    struct torcase {
        int p, a, b, q;
        const char *code;
        int mcode;
        const char *pattern = nullptr;
    };
    struct {
        const char *smiles;
        std::vector<torcase> tors;
    } cases[] = {
        {"CCCC", {{1, 2, 3, 4, "600980", 0}, {5, 1, 2, 3, "sp3-sp3", 1000}}},
        {"O=C(c1ccccc1)c1ccccc1", {{9, 2, 3, 8, "601814", 1}}},
        // Widening a finds another row than widening d would (611164), a
        // another than b (609716); a and b another than d and c (616631);
        // a, d and b another than a, b and c (618218).
        {"NC(=N)NCC", {{3, 2, 4, 5, "616598", 1}}},
        {"CCOC(=O)C(Cc1ccc(O)cc1)OCC", {{4, 6, 15, 16, "602109", 1}}},
        {"CN(C)C(=O)C(=O)N(C)C", {{2, 4, 6, 7, "616837", 2}}},
        {"CC(C)=C(C)C(C)=C(C)C", {{2, 4, 6, 7, "615069", 3}}},
        {"CNC(=S)NC", {{1, 2, 3, 4, "610574", 3}}},
        {"FC(F)=C(F)C(F)=C(F)F", {{2, 4, 6, 8, "615663", 4}, {1, 2, 4, 6, "617811", 12}}},
        {"ClCCBr", {{1, 2, 3, 4, "608352", 10}}},
        {"CSC(=S)SC", {{1, 2, 3, 5, "608237", 10}, {1, 2, 3, 4, "617972", 100}}},
        {"CCSSCC", {{1, 2, 3, 4, "607042", 100}, {2, 3, 4, 5, "sp3-sp3", 1000}}},
        // Generic rules by the hybridisation of the bond's atoms.
        {"CC(C)=NN(C)C",
         {{2, 4, 5, 6, "sp2-sp2", 1000}, {8, 1, 2, 3, "sp2-sp3", 1000}, {1, 2, 4, 5, "609059", 0}}},
        {"C=CB(C)C", {{6, 1, 2, 3, "sp2=sp2", 1000}, {1, 2, 3, 4, "sp2-sp2", 1000}}},
        {"C[Se]c1ccccc1", {{1, 2, 3, 8, "ar-sp3", 1000}}},
        {"C/C=C\\CC", {{1, 2, 3, 4, "Z-sp2-sp2", 1000}}},
        {"C/C=C/CC", {{1, 2, 3, 4, "E-sp2-sp2", 1000}}},
        // Aromatic bonds to the outer atom: one substituent each, hydrogen
        // unless the ring atom beyond carries a substituent; next to a ring
        // nitrogen the central atom counts as one, bare.
        {"CCc1ccccc1", {{1, 2, 3, 8, "601095", 0, "C3 1 C3(H)(H) 1 CAR(H) ar CAR(H)"}}},
        {"CCc1ccccc1C",
         {{1, 2, 3, 8, "601096", 0, "C3 1 C3(H)(H) 1 CAR(H) ar CAR(R)"},
          {1, 2, 3, 4, "601098", 0, "C3 1 C3(H)(H) 1 CAR(R) ar CAR(H)"}}},
        {"CCc1ccccn1",
         {{1, 2, 3, 8, "601097", 0, "C3 1 C3(H)(H) 1 CAR(H) ar NAR(H)"},
          {1, 2, 3, 4, "601124", 0, "C3 1 C3(H)(H) 1 NAR ar CAR(H)"}}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.smiles);
        setup(c.smiles);
        ASSERT_FALSE(torchain().empty());
        // Every record as the search order gives it.
        for (const torrec &t : torchain()) {
            // A double bond with a configuration takes its rule without a search.
            const std::string rule = t.row[0] != nullptr ? t.row[0]->src->code : "";
            if (rule == "Z-sp2-sp2" || rule == "E-sp2-sp2") continue;
            const auto want = expectedrows(t);
            const bool none = std::all_of(want.begin(), want.end(), [](auto &w) { return w.first == nullptr; });
            for (int i = 0; i < t.npair; ++i) {
                SCOPED_TRACE(std::to_string(t.pa[i]) + "-" + std::to_string(t.a) + "-" + std::to_string(t.b) + "-" +
                             std::to_string(t.pd[i]));
                if (none && i == 0) {
                    ASSERT_NE(t.row[0], nullptr);
                    EXPECT_EQ(t.mcode[0], 1000);
                    continue;
                }
                EXPECT_EQ(t.row[i], want[static_cast<size_t>(i)].first);
                if (t.row[i] != nullptr) {
                    EXPECT_EQ(t.mcode[i], want[static_cast<size_t>(i)].second);
                }
            }
        }
        for (const torcase &x : c.tors) {
            const std::string what =
                std::to_string(x.p) + "-" + std::to_string(x.a) + "-" + std::to_string(x.b) + "-" + std::to_string(x.q);
            const torrec *t = record(x.a, x.b);
            ASSERT_NE(t, nullptr) << what;
            const int p = x.a < x.b ? x.p : x.q, q = x.a < x.b ? x.q : x.p;
            int i = 0;
            while (i < t->npair && !(t->pa[i] == p && t->pd[i] == q)) ++i;
            ASSERT_LT(i, t->npair) << what;
            ASSERT_NE(t->row[i], nullptr) << what;
            EXPECT_STREQ(t->row[i]->src->code, x.code) << what;
            EXPECT_EQ(t->mcode[i], x.mcode) << what;
            if (x.mcode == 1000) {
                EXPECT_EQ(i, 0) << what;
                for (int k = 1; k < t->npair; ++k) EXPECT_EQ(t->row[k], nullptr) << what;
                const std::string code = x.code;
                EXPECT_EQ(t->rigid, code == "sp2=sp2" || code == "Z-sp2-sp2" || code == "E-sp2-sp2") << what;
            }
            if (x.pattern != nullptr) {
                EXPECT_STREQ(torpstr(t->patt[i]), x.pattern) << what;
            }
        }
    }
}

}  // namespace
