// Element tables against their text sources, and the hydrogen, charge and
// valence routines on small molecules built directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/mol.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using namespace hx::core;

void build(const std::vector<int> &el, const std::vector<std::array<int, 3>> &bd, int implicih = 1)
{
    freecur();
    const int n = static_cast<int>(el.size());
    curmol = newmol(n);
    curmol->nat = n;
    for (int i = 1; i <= n; ++i) curmol->at(i).sy = el[static_cast<size_t>(i - 1)];
    curmol->nfrag = 1;
    curmol->ffirst = {1};
    curmol->flast = {n};
    curmol->implicih = implicih;
    for (const auto &b : bd) ASSERT_EQ(setbond(b[0], b[1], b[2]), 1);
}

std::vector<std::string> datalines(const char *name)
{
    std::ifstream f(std::string(HALVEX_SOURCE_DIR) + "/data/" + name);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') v.push_back(l);
    return v;
}

TEST(Elements, TablesMatchElementsText)
{
    const auto lines = datalines("elements.txt");
    ASSERT_EQ(lines.size(), static_cast<size_t>(nelem));
    for (int c = 0; c < nelem; ++c) {
        std::istringstream in(lines[static_cast<size_t>(c)]);
        int code, ve, va, nm;
        std::string sym;
        float vdw, am;
        in >> code >> sym >> vdw >> ve >> va >> nm >> am;
        ASSERT_FALSE(in.fail()) << lines[static_cast<size_t>(c)];
        EXPECT_EQ(code, c);
        EXPECT_EQ(std::string(elsym[c]), (sym + " ").substr(0, 2)) << c;
        EXPECT_EQ(vdwrad[c], vdw) << c;
        EXPECT_EQ(valel[c], ve) << c;
        EXPECT_EQ(valence[c], va) << c;
        EXPECT_EQ(nmass[c], nm) << c;
        EXPECT_EQ(amass[c], am) << c;
    }
    EXPECT_STREQ(elsym[17], "Cl");
    EXPECT_FLOAT_EQ(amass[82], 207.2f);
    // Standard atomic weights where the source table had digit slips.
    EXPECT_FLOAT_EQ(amass[40], 91.22f);
    EXPECT_FLOAT_EQ(amass[77], 192.22f);
    EXPECT_EQ(nmass[77], 192);
    EXPECT_EQ(vdwrad[130], 0.0f);
}

TEST(Elements, ValtabMatchesValtabText)
{
    signed char want[105][51] = {};
    signed char wantmc[105][3] = {};
    for (const auto &l : datalines("valtab.txt")) {
        int code, n[3], o[3], mc[3];
        char sym[4];
        ASSERT_EQ(std::sscanf(l.c_str(), "%d %3s %d/%d/%d %d/%d/%d %d/%d/%d", &code, sym, &n[0], &n[1], &n[2], &o[0],
                              &o[1], &o[2], &mc[0], &mc[1], &mc[2]),
                  11)
            << l;
        ASSERT_TRUE(code >= 0 && code < 105);
        for (int m = 0; m < 3; ++m) {
            want[code][m] = static_cast<signed char>(n[m]);
            want[code][3 + m] = static_cast<signed char>(o[m]);
            wantmc[code][m] = static_cast<signed char>(mc[m]);
        }
        // The states, written {a,b,c}.
        int k = 0;
        for (size_t at = l.find('{'); at != std::string::npos; at = l.find('{', at + 1), ++k) {
            int v[3], used = 0;
            ASSERT_EQ(std::sscanf(l.c_str() + at, "{%d,%d,%d}%n", &v[0], &v[1], &v[2], &used), 3) << l;
            ASSERT_GT(used, 0) << l;
            ASSERT_LT(k, 15);
            for (int p = 0; p < 3; ++p) want[code][6 + 15 * p + k] = static_cast<signed char>(v[p]);
        }
        EXPECT_GE(k, n[2]) << l;
    }
    for (int c = 0; c < 105; ++c) {
        for (int j = 0; j < 51; ++j) EXPECT_EQ(valtab[c][j], want[c][j]) << c << " " << j;
        for (int m = 0; m < 3; ++m) EXPECT_EQ(maxcon[c][m], wantmc[c][m]) << c;
    }
    // Oxygen: ten states, the last one {3,3,0}.
    EXPECT_EQ(valtab[8][6 + 9], 3);
    EXPECT_EQ(valtab[8][21 + 9], 3);
    EXPECT_EQ(valtab[8][36 + 9], 0);
}

TEST(Elements, PrimesAreTheFirstThousand)
{
    std::vector<int> p;
    for (int k = 2; p.size() < 1000; ++k) {
        bool prime = true;
        for (int q : p) {
            if (q * q > k) break;
            if (k % q == 0) prime = false;
        }
        if (prime) p.push_back(k);
    }
    EXPECT_THAT(std::vector<int>(primes, primes + 1000), ::testing::ElementsAreArray(p));
    EXPECT_EQ(primes[999], 7919);
}

TEST(Elements, ImplicitHydrogens)
{
    struct {
        const char *what;
        std::vector<int> el;
        std::vector<std::array<int, 3>> bd;
        int ch, ra, want;
    } cases[] = {
        {"C alone", {6}, {}, 0, 0, 4},
        {"N alone", {7}, {}, 0, 0, 3},
        {"O alone", {8}, {}, 0, 0, 2},
        {"C=", {6, 6}, {{1, 2, 2}}, 0, 0, 2},
        {"C= and C-", {6, 6, 6}, {{1, 2, 2}, {1, 3, 1}}, 0, 0, 1},
        {"N+ with three bonds", {7, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, 1, 0, 1},
        {"C radical with two bonds", {6, 6, 6}, {{1, 2, 1}, {1, 3, 1}}, 0, 1, 1},
        {"carbocation", {6, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, 1, 0, 0},
        {"thioether S", {16, 6, 6}, {{1, 2, 1}, {1, 3, 1}}, 0, 0, 0},
        {"O- with one bond", {8, 6}, {{1, 2, 1}}, -1, 0, 0},
        {"hydride", {1}, {}, -1, 0, 0},
        {"proton", {1}, {}, 1, 0, 0},
        {"H alone", {1}, {}, 0, 0, 1},
        {"H radical", {1}, {}, 0, 1, 0},
        {"H with a bond", {1, 6}, {{1, 2, 1}}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        build(c.el, c.bd);
        curmol->at(1).ch = c.ch;
        curmol->at(1).ra = c.ra;
        implh(1);
        EXPECT_EQ(curmol->at(1).ha, c.want) << c.what;
    }

    // Iron is not in the hydrogen element list; a pseudo atom never gets any.
    build({26, 6, -10}, {{1, 2, 1}, {2, 3, 1}});
    implhall();
    EXPECT_EQ(curmol->at(1).ha, 0);
    EXPECT_EQ(curmol->at(2).ha, 3);  // the pseudo neighbour does not count
    EXPECT_EQ(nconn(2), 1);
    implh(3);
    EXPECT_EQ(curmol->at(3).ha, 0);
}

// Hydrogen ions and atoms keep their hydrogen count through a build with
// hydrogens added: a hydride ion stays one atom without a bond.
TEST(Elements, HydrogenIonsAndAtomsBuilt)
{
    struct {
        const char *smiles;
        const char *counts;  // atoms and bonds of the model
        const char *props;   // its charge and radical lines
    } cases[] = {
        {"[H-]", "  1  0", "M  CHG  1   1  -1\n"},
        {"[Na+].[H-]", "  2  0", "M  CHG  2   1   1   2  -1\n"},
        {"[H-].[H-].[Ca+2]", "  3  0", "M  CHG  3   1  -1   2  -1   3   2\n"},
        {"[H+]", "  1  0", "M  CHG  1   1   1\n"},
        {"[H][H]", "  2  1", ""},
        {"[H]", "  1  0", "M  RAD  1   1   2\n"},
        {"[H]C", "  5  4", ""},
    };
    for (const auto &c : cases) {
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh", std::string(c.smiles) + " x\n");
        std::istringstream out(r.out);
        std::string counts, props;
        for (std::string l; std::getline(out, l);) {
            if (counts.empty() && l.size() > 34 && l.compare(34, 5, "V2000") == 0) counts = l.substr(0, 6);
            if (l.rfind("M  ", 0) == 0 && l != "M  END") props += l + "\n";
        }
        EXPECT_EQ(counts, c.counts) << c.smiles << "\n" << r.out << r.msg;
        EXPECT_EQ(props, c.props) << c.smiles << "\n" << r.out;
    }
}

TEST(Elements, FreeElectronsAndCharges)
{
    // Methoxide O- and a C with an impossible charge.
    build({8, 6}, {{1, 2, 1}});
    curmol->at(1).ch = -1;
    curmol->at(2).ch = 5;
    curmol->at(2).ha = 3;
    fefromchg();
    EXPECT_EQ(curmol->at(1).fe, 6);
    EXPECT_EQ(curmol->at(2).fe, 0);

    // A methyl radical: odd free electrons make a radical under aradfe.
    build({6, 6}, {{1, 2, 1}});
    curmol->at(1).ha = 2;
    curmol->at(1).alabel = aradfe;
    fefromchg();
    EXPECT_EQ(curmol->at(1).fe, 1);
    EXPECT_EQ(curmol->at(1).ra, 1);

    // Charges from free electrons: ammonium N (fe 0) and a flagged atom only.
    build({7, 8}, {}, 0);
    curmol->at(1).ha = 4;
    curmol->at(1).alabel = achgfe;
    curmol->at(2).fe = 7;
    chgfromfe();
    EXPECT_EQ(curmol->at(1).ch, 1);
    EXPECT_EQ(curmol->at(1).ra, 0);
    EXPECT_EQ(curmol->at(2).ch, 0);
    curmol->at(2).alabel = achgfe;
    chgfromfe();
    EXPECT_EQ(curmol->at(2).ch, -1);
    EXPECT_EQ(curmol->at(2).ra, 1);
}

TEST(Elements, AddexplhOnMethanol)
{
    build({6, 8}, {{1, 2, 1}});
    curmol->at(1).la = 1;
    curmol->at(2).la = 2;
    mol *before = curmol;
    EXPECT_EQ(addexplh(), 4);
    EXPECT_EQ(curmol, before);
    ASSERT_EQ(curmol->nat, 6);
    EXPECT_EQ(curmol->implicih, 0);
    for (int i = 3; i <= 6; ++i) {
        const atom &h = curmol->at(i);
        EXPECT_EQ(h.sy, 1);
        EXPECT_EQ(h.la, 0);
        EXPECT_EQ(h.alabel, ahadd);
        EXPECT_EQ(h.nb[0], i <= 5 ? 1 : 2);
        EXPECT_EQ(bndord(h.nb[0], i), 1);
    }
    EXPECT_EQ(nconn(1), 4);
    EXPECT_EQ(curmol->at(1).ha, 0);
    EXPECT_EQ(curmol->at(2).ha, 0);
    setnbval(1, 3, 7);
    EXPECT_EQ(curmol->at(1).inbtyp[1], 7);
    EXPECT_EQ(curmol->at(3).inbtyp[0], 7);
}

TEST(Elements, ChkvalenStates)
{
    // Methane C: bond sum 4, charge 0, fe 0.
    build({6}, {});
    curmol->at(1).ha = 4;
    EXPECT_EQ(chkvalen(1, 0), 1);
    curmol->at(1).ha = 5;
    EXPECT_EQ(chkvalen(1, 0), 0);  // above maxcon
    curmol->at(1).ha = 3;
    curmol->at(1).ch = 1;
    EXPECT_EQ(chkvalen(1, 0), 1);  // {3,0,1}
    curmol->at(1).ha = 0;
    curmol->at(1).ch = 0;
    curmol->at(1).fe = 4;
    EXPECT_EQ(chkvalen(1, 0), 0);  // {0,4,0} is the sixth state, mode 0 admits five
    EXPECT_EQ(chkvalen(1, 1), 1);

    // A quadruple bond is above carbon's largest order; iron is not tested.
    build({6, 6, 26}, {{1, 2, 4}});
    EXPECT_EQ(chkvalen(1, 2), 0);
    EXPECT_EQ(chkvalen(3, 0), 1);
}

}  // namespace
