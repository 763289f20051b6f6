// Kekule bond orders and nitro groups on molecules handed over as a reader
// leaves them: aromatic atoms flagged, aromatic bonds of order 1 flagged,
// implicit hydrogens computed, then nitrofix and covabo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "perception/bflag.h"
#include "perception/kekule.h"
#include "tests/support/said.h"

namespace {

using namespace hx;

std::string &msgs = hxtest::said;

int elcode(const std::string &sym)
{
    static const struct {
        const char *s;
        int code;
    } tab[] = {{"H", 1}, {"C", 6}, {"N", 7}, {"O", 8}, {"P", 15}, {"S", 16}, {"Se", 34}};
    for (const auto &t : tab)
        if (sym == t.s) return t.code;
    ADD_FAILURE() << "element " << sym;
    return 0;
}

// Skeleton: atom tokens are element symbols, lower case for aromatic atoms,
// then "H" or "H<n>" for a hydrogen count given in brackets and "+" or "-";
// bond tokens are "i:j" (aromatic), "i-j", "i=j". Builds curmol like a reader
// and runs nitrofix and covabo; returns covabo's result. stated: atoms whose
// charge the input states, handed to both.
int build(const std::string &atoms, const std::string &bonds, int intypset = 0, std::vector<int> stated = {})
{
    core::freecur();
    msgs.clear();
    tprintf = hxtest::keepsaid;
    std::istringstream as(atoms), bs(bonds);
    std::vector<std::string> toks;
    for (std::string t; as >> t;) toks.push_back(t);
    const int n = static_cast<int>(toks.size());
    curmol = core::newmol(n);
    curmol->nat = n;
    curmol->nfrag = 1;
    curmol->ffirst = {1};
    curmol->flast = {n};
    curmol->implicih = 1;
    curmol->intypset = intypset;
    for (int i = 1; i <= n; ++i) {
        const std::string &t = toks[static_cast<size_t>(i - 1)];
        atom &a = curmol->at(i);
        size_t p = 1;
        std::string sym(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))));
        if (p < t.size() && std::islower(static_cast<unsigned char>(t[p]))) sym += t[p++];
        a.sy = elcode(sym);
        if (std::islower(static_cast<unsigned char>(t[0]))) a.alabel |= aarom | aaromin;
        if (p < t.size() && t[p] == 'H') {
            ++p;
            a.alabel |= ahcnt | aradfe;
            a.ha = 1;
            if (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) a.ha = t[p++] - '0';
        }
        if (p < t.size()) a.ch = t[p] == '+' ? 1 : -1;
    }
    for (std::string t; bs >> t;) {
        const size_t k = t.find_first_of(":-=");
        const int a = std::stoi(t.substr(0, k)), b = std::stoi(t.substr(k + 1));
        core::setbond(a, b, t[k] == '=' ? 2 : 1);
        if (t[k] == ':') {
            core::setbflg(a, b, barom | baromin);
            curmol->at(a).alabel |= aarom | aaromin;
            curmol->at(b).alabel |= aarom | aaromin;
        }
    }
    core::bondlist();
    for (int i = 1; i <= n; ++i)
        if (!(curmol->at(i).alabel & ahcnt)) core::implh(i);
    core::fefromchg();
    std::vector<char> given;
    if (!stated.empty()) given.assign(static_cast<size_t>(n) + 1, 0);
    for (int a : stated) given[static_cast<size_t>(a)] = 1;
    perception::nitrofix(given.empty() ? nullptr : &given);
    return perception::covabo(given.empty() ? nullptr : &given);
}

int doubles(int i)
{
    const atom &a = curmol->at(i);
    int d = 0;
    for (int k = 0; k < maxnb; ++k)
        if (a.nb[k] > 0 && a.bo[k] == 2) ++d;
    return d;
}

int ordersum(int i)
{
    const atom &a = curmol->at(i);
    int s = 0;
    for (int k = 0; k < maxnb; ++k)
        if (a.nb[k] > 0) s += a.bo[k];
    return s;
}

// Problems of the Kekule structure; empty when every aromatic carbon has
// exactly one double bond, no atom has two, no neutral nitrogen exceeds three
// bonds with its given hydrogens, ndouble aromatic bonds are double and
// npyrrole nitrogens without given hydrogen stayed pyrrole-type.
std::string problems(int ndouble, int npyrrole)
{
    std::ostringstream err;
    int nd = 0, npyr = 0;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &a = curmol->at(i);
        const int d = doubles(i);
        for (int k = 0; k < maxnb; ++k)
            if (a.nb[k] > i && a.bo[k] == 2 && (a.blabel[k] & barom)) ++nd;
        if (!(a.alabel & aarom)) continue;
        const int given = (a.alabel & ahcnt) ? a.ha : 0;
        if (d > 1) err << " atom " << i << " has " << d << " double bonds;";
        if (a.sy == 6 && a.ch == 0 && d != 1) err << " carbon " << i << " has " << d << " double bonds;";
        if (a.sy == 7 && a.ch == 0 && ordersum(i) + given > 3) err << " nitrogen " << i << " is four-bonded;";
        if (a.sy == 7 && a.ch == 0 && core::nconn(i) == 2 && given == 0 && d == 0) ++npyr;
    }
    if (nd != ndouble) err << " " << nd << " double bonds instead of " << ndouble << ";";
    if (npyr != npyrrole) err << " " << npyr << " pyrrole-type nitrogens instead of " << npyrrole << ";";
    return err.str();
}

struct ring {
    const char *name, *atoms, *bonds;
    int ndouble;
    int npyrrole;  // nitrogens that must stay without a double bond when no H is given
};

// Azoles carry their hydrogen as given in brackets; each is also run with
// the count removed, as an input with implicit hydrogens gives it.
const ring cases[] = {
    {"benzene", "c c c c c c", "1:2 2:3 3:4 4:5 5:6 6:1", 3, 0},
    {"naphthalene", "c c c c c c c c c c", "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:1 9:4", 5, 0},
    {"anthracene", "c c c c c c c c c c c c c c",
     "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:11 11:12 12:13 13:14 14:1 13:4 11:6", 7, 0},
    {"pyrene", "c c c c c c c c c c c c c c c c",
     "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:11 11:12 12:13 13:14 13:15 15:16 14:1 15:3 16:6 16:10", 8, 0},
    {"pyridine", "n c c c c c", "1:2 2:3 3:4 4:5 5:6 6:1", 3, 0},
    {"pyrimidine", "c n c n c c", "1:2 2:3 3:4 4:5 5:6 6:1", 3, 0},
    {"furan", "c c c c o", "1:2 2:3 3:4 4:5 5:1", 2, 0},
    {"thiophene", "s c c c c", "1:2 2:3 3:4 4:5 5:1", 2, 0},
    {"pyrrole", "c c c c nH", "1:2 2:3 3:4 4:5 5:1", 2, 1},
    {"imidazole", "c n c c nH", "1:2 2:3 3:4 4:5 5:1", 2, 1},
    {"imidazole, H first", "c nH c c n", "1:2 2:3 3:4 4:5 5:1", 2, 1},
    {"1,2,4-triazole", "c n c nH n", "1:2 2:3 3:4 4:5 5:1", 2, 1},
    {"1,2,3-triazole", "c n n nH c", "1:2 2:3 3:4 4:5 5:1", 2, 1},
    {"purine", "c n c c n c nH c n", "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:1 8:4", 4, 1},
    {"benzimidazole", "c c c c nH c n c c", "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:1 8:4", 4, 1},
    {"benzimidazole, H last", "c c c c n c nH c c", "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:1 8:4", 4, 1},
    {"7-azaindole", "c c n c nH c c c c", "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:1 8:4", 4, 1},
    {"porphine", "c c c c c c c c c c c c c c c c c c c c n nH n nH",
     "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:11 11:12 12:13 13:14 14:15 15:16 16:17 17:18 18:19 19:20 "
     "20:21 18:22 13:23 8:24 20:1 21:3 24:5 23:10 22:15",
     11, 0},
    {"C60", "c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c c",
     "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:11 11:12 12:13 13:14 14:15 15:16 16:17 17:18 18:19 19:20 20:21 "
     "21:22 22:23 23:24 24:25 25:26 26:27 27:28 28:29 29:30 30:31 31:32 32:33 33:34 34:35 35:36 36:37 37:38 "
     "38:39 39:40 40:41 41:42 42:43 43:44 44:45 45:46 46:47 47:48 48:49 49:50 50:51 51:52 52:53 53:54 54:55 "
     "55:56 56:57 57:58 58:59 59:60 5:1 20:6 40:21 55:41 60:56 9:1 26:10 45:27 58:46 12:2 30:13 48:31 59:49 "
     "15:3 34:16 51:35 60:52 18:4 38:19 54:39 22:7 42:23 57:43 25:8 47:28 29:11 50:32 33:14 53:36 37:17 44:24",
     30, 0},
};

std::string without_h(std::string atoms)
{
    for (size_t p; (p = atoms.find("nH")) != std::string::npos;) atoms.erase(p + 1, 1);
    return atoms;
}

// One aromatic system built with its given hydrogens and, where it has
// pyrrole-type nitrogens, once more without them.
void expectkekule(const ring &c)
{
    SCOPED_TRACE(c.name);
    // With the hydrogen given, the nitrogen that carries it is the
    // pyrrole-type one and every other nitrogen takes a double bond.
    EXPECT_EQ(build(c.atoms, c.bonds), 1) << msgs;
    EXPECT_EQ(problems(c.ndouble, 0), "");
    for (int i = 1; i <= curmol->nat; ++i)
        if (curmol->at(i).alabel & ahcnt) {
            EXPECT_EQ(doubles(i), 0) << "given-H nitrogen " << i;
        }
    if (c.npyrrole == 0) return;
    // Without it, some neutral ring nitrogen is chosen to be pyrrole-type.
    EXPECT_EQ(build(without_h(c.atoms), c.bonds), 1) << msgs;
    EXPECT_EQ(problems(c.ndouble, c.npyrrole), "");
    EXPECT_EQ(msgs, "");
}

TEST(Kekule, AromaticSystemsGetOneDoubleBondAtEveryAtomThatNeedsOne)
{
    for (const ring &c : cases) expectkekule(c);
}

TEST(Kekule, ExplicitHydrogenAtomMakesThePyrroleTypeNitrogen)
{
    // 1H-imidazole with its hydrogen as an atom of its own on the last N.
    ASSERT_EQ(build("c n c c n H", "1:2 2:3 3:4 4:5 5:1 5-6"), 1);
    EXPECT_EQ(problems(2, 0), "");
    EXPECT_EQ(doubles(5), 0);
    EXPECT_EQ(doubles(2), 1);
}

TEST(Kekule, PyridineNOxideBecomesChargeSeparated)
{
    ASSERT_EQ(build("n c c c c c o", "1:2 2:3 3:4 4:5 5:6 6:1 1:7"), 1) << msgs;
    EXPECT_EQ(curmol->at(1).ch, 1);
    EXPECT_EQ(curmol->at(7).ch, -1);
    EXPECT_EQ(core::bndord(1, 7), 1);
    EXPECT_EQ(core::getbflg(1, 7) & barom, 0);
    EXPECT_EQ(core::getbflg(7, 1) & barom, 0);
    EXPECT_EQ(curmol->at(7).alabel & aarom, 0);
    EXPECT_EQ(problems(3, 0), "");
}

TEST(Kekule, RingAmideLeavesTheSystemWithAWarning)
{
    // N-methyl-2-pyridone with its ring written aromatic and an exocyclic C=O.
    ASSERT_EQ(build("C n c c c c c O", "1-2 2:3 3:4 4:5 5:6 6:7 7:2 7=8"), 1) << msgs;
    EXPECT_EQ(msgs, "WARNING covabo(): Ambiguous amide bond N(2)-C(7)\n");
    EXPECT_EQ(core::getbflg(2, 7) & barom, 0);
    EXPECT_EQ(curmol->at(2).alabel & aarom, 0);
    EXPECT_EQ(curmol->at(7).alabel & aarom, 0);
    EXPECT_EQ(core::bndord(3, 4), 2);
    EXPECT_EQ(core::bndord(5, 6), 2);
    EXPECT_EQ(core::bndord(2, 7), 1);
    EXPECT_EQ(core::bndord(7, 8), 2);
}

// Charges through the N-oxide and ring-amide steps. SYBYL input (intypset 1)
// is set up as its normalisation leaves it: every aromatic nitrogen with
// three connections that is no pyrrole nitrogen already carries +1 there.
// Other input gives its charges, and they stay as given.
struct chgcase {
    const char *name, *atoms, *bonds;
    int intypset;
    int result;
    const char *msgs;
    int ndouble;                                  // aromatic bonds made double
    std::vector<std::pair<int, int>> ch;          // atom, charge afterwards
    std::vector<std::pair<int, int>> fe;          // atom, free electrons afterwards
    std::vector<std::tuple<int, int, int>> bo;    // bond and its order afterwards
};

TEST(Kekule, NOxideAndRingAmideStepsKeepChargesThatTheInputGives)
{
    const char *const fail = "ERROR covabo(): Unambigeous bond assignment failed for system 1\n"
                             "ERROR covabo(): error(s) in 1 separate system(s) (of 1)\n";
    const chgcase cases[] = {
        // O=[n+]1ccn(C)cc1: the N keeps its +1 and its double bond to O.
        {"O=[n+] given", "n+ c c n c c O C", "1:2 2:3 3:4 4:5 5:6 6:1 1=7 4-8", 0, 1, "", 2,
         {{1, 1}, {4, 0}, {7, 0}}, {}, {{1, 7, 2}, {2, 3, 2}, {5, 6, 2}}},
        {"N+=O of SYBYL input", "n+ c c c c c O", "1:2 2:3 3:4 4:5 5:6 6:1 1=7", 1, 1, "", 3,
         {{1, 1}, {7, -1}}, {}, {{1, 7, 1}}},
        {"N+ with an aromatic bond to O of SYBYL input", "n+ c c c c c o", "1:2 2:3 3:4 4:5 5:6 6:1 1:7", 1, 1, "", 3,
         {{1, 1}, {7, -1}}, {}, {{1, 7, 1}}},
        // A ring carbanion beside O=[n+] stays; SYBYL input has it neutralised.
        {"O=[n+] and c- given", "n+ c- c c c c O", "1:2 2:3 3:4 4:5 5:6 6:1 1=7", 0, 1, "", 2,
         {{1, 1}, {2, -1}, {7, 0}}, {}, {{1, 7, 2}, {3, 4, 2}, {5, 6, 2}}},
        {"N+=O and C- of SYBYL input", "n+ c- c c c c O", "1:2 2:3 3:4 4:5 5:6 6:1 1=7", 1, 1, "", 3,
         {{1, 1}, {2, 0}, {7, -1}}, {}, {{1, 7, 1}}},
        // CN(C)c1[nH+]c(=O)n(C)c(=O)n1C, hydrogen as an atom as the SMILES
        // reader makes it: both amides leave, the [nH+] takes the double bond.
        {"[nH+] beside a ring amide given", "C N C c n+ H c O n C c O n C",
         "1-2 2-3 2-4 4:5 5-6 5:7 7=8 7:9 9-10 9:11 11=12 11:13 13:4 13-14", 0, 1,
         "WARNING covabo(): Ambiguous amide bond N(9)-C(7)\n"
         "WARNING covabo(): Ambiguous amide bond N(9)-C(11)\n",
         1, {{5, 1}, {9, 0}, {13, 0}}, {}, {{4, 5, 2}, {5, 7, 1}, {4, 13, 1}}},
        // N-methyl-2-pyridone: the amide nitrogen of SYBYL input becomes
        // neutral; a +1 given on it stays, and then no Kekule structure exists.
        {"ring amide N+ of SYBYL input", "C n+ c c c c c O", "1-2 2:3 3:4 4:5 5:6 6:7 7:2 7=8", 1, 1,
         "WARNING covabo(): Ambiguous amide bond N(2)-C(7)\n", 2, {{2, 0}}, {{2, 2}},
         {{2, 7, 1}, {3, 4, 2}, {5, 6, 2}}},
        {"ring amide N+ given", "C n+ c c c c c O", "1-2 2:3 3:4 4:5 5:6 6:7 7:2 7=8", 0, 0, fail, 0, {{2, 1}}, {},
         {{7, 8, 2}}},
    };
    for (const chgcase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build(c.atoms, c.bonds, c.intypset), c.result);
        EXPECT_EQ(msgs, c.msgs);
        if (c.result == 1) {
            EXPECT_EQ(problems(c.ndouble, 0), "");
        }
        for (const auto &[i, ch] : c.ch) EXPECT_EQ(curmol->at(i).ch, ch) << "charge of " << i;
        for (const auto &[i, fe] : c.fe) EXPECT_EQ(curmol->at(i).fe, fe) << "free electrons of " << i;
        for (const auto &[a, b, bo] : c.bo) EXPECT_EQ(core::bndord(a, b), bo) << a << "-" << b;
    }
}

TEST(Kekule, ChargesThatSybylInputStatesStayThroughTheRewrites)
{
    // SYBYL input whose record states some charges: the N-oxide, ring-amide
    // and nitro rewrites keep them as they treat the charges of other input.
    const char *const fail = "ERROR covabo(): Unambigeous bond assignment failed for system 1\n"
                             "ERROR covabo(): error(s) in 1 separate system(s) (of 1)\n";
    const struct {
        const char *name, *atoms, *bonds;
        std::vector<int> given;
        int result;
        const char *msgs;
        std::vector<std::pair<int, int>> ch;        // atom, charge afterwards
        std::vector<std::tuple<int, int, int>> bo;  // bond and its order afterwards
    } cases[] = {
        // Not stated, the N-oxide takes its single bond, and the ring then has no Kekule structure.
        {"O=[n+] not stated", "n+ c c n c c O C", "1:2 2:3 3:4 4:5 5:6 6:1 1=7 4-8", {}, 0, fail,
         {{1, 1}, {7, -1}}, {{1, 7, 1}}},
        {"O=[n+] stated", "n+ c c n c c O C", "1:2 2:3 3:4 4:5 5:6 6:1 1=7 4-8", {1, 7}, 1, "",
         {{1, 1}, {4, 0}, {7, 0}}, {{1, 7, 2}, {2, 3, 2}, {5, 6, 2}}},
        {"N+ and O- stated", "n+ c c c c c o-", "1:2 2:3 3:4 4:5 5:6 6:1 1:7", {1, 7}, 1, "", {{1, 1}, {7, -1}},
         {{1, 7, 1}}},
        {"ring amide N+ stated", "C n+ c c c c c O", "1-2 2:3 3:4 4:5 5:6 6:7 7:2 7=8", {2}, 0, fail, {{2, 1}},
         {{7, 8, 2}}},
        {"nitro", "C N O O", "1-2 2=3 2=4", {}, 1, "", {{2, 1}, {3, 0}, {4, -1}}, {{2, 3, 2}, {2, 4, 1}}},
        {"nitro, the second O stated neutral", "C N O O", "1-2 2=3 2=4", {4}, 1, "", {{2, 1}, {3, -1}, {4, 0}},
         {{2, 3, 1}, {2, 4, 2}}},
        {"nitro, both O stated neutral", "C N O O", "1-2 2=3 2=4", {3, 4}, 1, "", {{2, 0}, {3, 0}, {4, 0}},
         {{2, 3, 2}, {2, 4, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build(c.atoms, c.bonds, 1, c.given), c.result);
        EXPECT_EQ(msgs, c.msgs);
        for (const auto &[i, ch] : c.ch) EXPECT_EQ(curmol->at(i).ch, ch) << "charge of " << i;
        for (const auto &[a, b, bo] : c.bo) EXPECT_EQ(core::bndord(a, b), bo) << a << "-" << b;
    }
}

TEST(Kekule, SystemThatCannotBeAssignedFailsWithBothMessages)
{
    // Benzene, and apart from it a carbon whose only aromatic partner is a
    // carbanion: one atom needs a double bond and none can give it.
    EXPECT_EQ(build("c c c c c c c c-", "1:2 2:3 3:4 4:5 5:6 6:1 7:8"), 0);
    EXPECT_EQ(msgs, "ERROR covabo(): Unambigeous bond assignment failed for system 2\n"
                    "ERROR covabo(): error(s) in 1 separate system(s) (of 2)\n");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(doubles(i), 1);
}

TEST(Kekule, SystemWithEveryDoubleBondGivenNeedsNothing)
{
    EXPECT_EQ(build("c c c c c c", "1=2 2:3 3=4 4:5 5=6 6:1"), 1);
    EXPECT_EQ(msgs, "");
    EXPECT_EQ(core::bndord(2, 3), 1);
}

// Benzenoid of m x n hexagons in a parallelogram, on the brick-wall
// honeycomb (hexagon (i, j), i + j even, spans vertices i..i+2 by j..j+1);
// atoms renumbered by a fixed shuffle when seed is non-zero. Returns the
// bond tokens; atoms gets its atom count.
std::string benzenoid(int m, int n, unsigned seed, int &atoms)
{
    std::map<std::pair<int, int>, int> num;
    std::set<std::pair<int, int>> edges;
    auto vertex = [&](int i, int j) {
        return num.emplace(std::make_pair(i, j), static_cast<int>(num.size()) + 1).first->second;
    };
    for (int b = 0; b < n; ++b)
        for (int a = 0; a < m; ++a) {
            const int i = 2 * a + b, j = b;
            const int ring[6] = {vertex(i, j),         vertex(i + 1, j),     vertex(i + 2, j),
                                 vertex(i + 2, j + 1), vertex(i + 1, j + 1), vertex(i, j + 1)};
            for (int k = 0; k < 6; ++k) edges.insert(std::minmax(ring[k], ring[(k + 1) % 6]));
        }
    atoms = static_cast<int>(num.size());
    std::vector<int> perm(static_cast<size_t>(atoms) + 1);
    for (int i = 0; i <= atoms; ++i) perm[static_cast<size_t>(i)] = i;
    if (seed != 0) {
        std::mt19937 rng(seed);  // Fisher-Yates by hand: std::shuffle differs between libraries
        for (int i = atoms; i > 1; --i)
            std::swap(perm[static_cast<size_t>(i)], perm[1 + rng() % static_cast<unsigned>(i)]);
    }
    std::string bonds;
    for (const auto &[a, b] : edges)
        bonds += std::to_string(perm[static_cast<size_t>(a)]) + ":" + std::to_string(perm[static_cast<size_t>(b)]) + " ";
    return bonds;
}

std::string carbons(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "c ";
    return s;
}

TEST(Kekule, LargeBenzenoidInScatteredOrderIsSolvedWithinTheStepBudget)
{
    // 10 x 10 hexagons, 240 atoms: in natural order the search itself
    // finishes; in these scattered orders it runs out of steps and the
    // matching assigns the system.
    for (unsigned seed : {0u, 1u, 3u}) {
        SCOPED_TRACE(seed);
        int n = 0;
        const std::string bonds = benzenoid(10, 10, seed, n);
        ASSERT_EQ(n, 240);
        EXPECT_EQ(build(carbons(n), bonds), 1) << msgs;
        EXPECT_EQ(msgs, "");
        EXPECT_EQ(problems(120, 0), "");
        if (seed == 0)
            EXPECT_LE(perception::covpeak, perception::covlimit);
        else
            EXPECT_GT(perception::covpeak, perception::covlimit);
        // The budget stops the search promptly.
        EXPECT_LE(perception::covpeak, perception::covlimit + 1000);
    }
}

TEST(Kekule, StepBudgetIsFarAboveWhatC60NeedsInAnyOrder)
{
    const ring &c60 = cases[sizeof cases / sizeof cases[0] - 1];
    ASSERT_STREQ(c60.name, "C60");
    std::mt19937 rng(11);
    for (int round = 0; round < 50; ++round) {
        int perm[61];
        for (int i = 0; i <= 60; ++i) perm[i] = i;
        for (int i = 60; i > 1; --i) std::swap(perm[i], perm[1 + rng() % static_cast<unsigned>(i)]);
        std::istringstream bs(c60.bonds);
        std::string bonds;
        for (std::string t; bs >> t;) {
            const size_t k = t.find(':');
            const int a = perm[std::stoi(t.substr(0, k))], b = perm[std::stoi(t.substr(k + 1))];
            bonds += std::to_string(a) + ":" + std::to_string(b) + " ";
        }
        ASSERT_EQ(build(c60.atoms, bonds), 1) << msgs;
        EXPECT_EQ(problems(c60.ndouble, 0), "");
        EXPECT_LT(perception::covpeak * 20, perception::covlimit) << "round " << round;
    }
}

TEST(Kekule, MatchingGivesAValidStructureWhereverTheSearchDoesAndFailsAlike)
{
    // Without any search steps every system goes to the matching.
    const long saved = perception::covlimit;
    perception::covlimit = 0;
    for (const ring &c : cases) expectkekule(c);
    EXPECT_EQ(build("n c c c c c o", "1:2 2:3 3:4 4:5 5:6 6:1 1:7"), 1) << msgs;
    EXPECT_EQ(problems(3, 0), "");
    EXPECT_EQ(build("c c c c c c c c-", "1:2 2:3 3:4 4:5 5:6 6:1 7:8"), 0);
    EXPECT_EQ(msgs, "ERROR covabo(): Unambigeous bond assignment failed for system 2\n"
                    "ERROR covabo(): error(s) in 1 separate system(s) (of 2)\n");
    perception::covlimit = saved;
}

TEST(Kekule, SeveralPyrroleTypeNitrogensWithoutGivenHydrogens)
{
    // As SD files with aromatic bonds give them: the NH of uracils lie
    // between C=O groups, so more than one nitrogen must stay without a
    // double bond; the hydrogens follow from the valences. Xanthine is
    // solved by the search with a single pyrrole-type nitrogen and stays so.
    struct nhcase {
        const char *name, *atoms, *bonds;
        int ndouble, npyrrole;
        std::vector<std::pair<int, int>> dbl;  // ring bonds that must be double
    };
    const nhcase nc[] = {
        {"uracil", "n c n c c c O O", "1:2 2:3 3:4 4:5 5:6 6:1 2=7 4=8", 1, 2, {{5, 6}}},
        {"thymine, ring N last", "c c n c n c O O C", "1:2 2:3 3:4 4:5 5:6 6:1 4=7 6=8 1-9", 1, 2, {{1, 2}}},
        {"lumazine", "n c n c c n c c n c O O", "1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:1 10:5 2=11 4=12", 3, 2, {}},
        {"xanthine", "n c n c c c n c n O O", "1:2 2:3 3:4 4:5 5:6 6:1 5:7 7:8 8:9 9:4 2=10 6=11", 3, 1, {}},
    };
    for (const nhcase &c : nc) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build(c.atoms, c.bonds), 1) << msgs;
        EXPECT_EQ(msgs, "");
        EXPECT_EQ(problems(c.ndouble, c.npyrrole), "");
        for (const auto &[a, b] : c.dbl) EXPECT_EQ(core::bndord(a, b), 2) << a << "-" << b;
    }
}

struct nitrocase {
    const char *name, *atoms, *bonds;
    int intypset;     // 1: SYBYL input, whose hydrogens are atoms of their own
    int n, dbl, neg;  // N and the oxygens expected =O and O-, 0 when unchanged
};

TEST(Kekule, NitrofixRewritesOnlyNitrogensWithTwoBareOxygens)
{
    const nitrocase nc[] = {
        {"nitrobenzene", "c c c c c c N O O", "1:2 2:3 3:4 4:5 5:6 6:1 1-7 7=8 7=9", 0, 7, 8, 9},
        {"aromatic N-O bonds", "C N O O", "1-2 2:3 2:4", 0, 2, 3, 4},
        {"nitric acid", "O N O O", "1-2 2=3 2=4", 0, 2, 3, 4},
        {"N+ from SYBYL types with N=O and N-O", "C N+ O O", "1-2 2=3 2-4", 1, 2, 3, 4},
        {"N-hydroxy with implied hydrogen", "C N+ O O", "1-2 2=3 2-4", 0, 0, 0, 0},
        {"N,N-dihydroxy amine", "C N O O", "1-2 2-3 2-4", 0, 0, 0, 0},
        {"hydrogen given in brackets", "C N O OH", "1-2 2=3 2=4", 0, 0, 0, 0},
        {"charged oxygen", "C N O- O", "1-2 2-3 2=4", 0, 0, 0, 0},
        {"already charge-separated", "C N+ O O-", "1-2 2=3 2-4", 0, 0, 0, 0},
    };
    for (const nitrocase &c : nc) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build(c.atoms, c.bonds, c.intypset), 1);
        if (c.n == 0) {
            // Untouched: charges as given and orders as written.
            std::istringstream bs(c.bonds);
            for (std::string t; bs >> t;) {
                const size_t k = t.find_first_of(":-=");
                EXPECT_EQ(core::bndord(std::stoi(t.substr(0, k)), std::stoi(t.substr(k + 1))), t[k] == '=' ? 2 : 1)
                    << t;
            }
            EXPECT_EQ(curmol->at(2).ch, std::string(c.atoms).find("N+") != std::string::npos ? 1 : 0);
            continue;
        }
        EXPECT_EQ(curmol->at(c.n).ch, 1);
        EXPECT_EQ(curmol->at(c.n).fe, 0);
        EXPECT_EQ(core::bndord(c.n, c.dbl), 2);
        EXPECT_EQ(curmol->at(c.dbl).ch, 0);
        EXPECT_EQ(core::bndord(c.n, c.neg), 1);
        EXPECT_EQ(curmol->at(c.neg).ch, -1);
        EXPECT_EQ(curmol->at(c.neg).fe, 6);
        for (int i : {c.n, c.dbl, c.neg}) EXPECT_EQ(curmol->at(i).alabel & aarom, 0);
    }
}

TEST(Kekule, ClrbflagClearsBothSlotsAndIgnoresUnbondedAtoms)
{
    build("C C C", "1-2 2-3");
    core::setbflg(1, 2, barom | bring);
    perception::clrbflag(1, 3, barom);
    EXPECT_EQ(core::getbflg(1, 2), barom | bring);
    perception::clrbflag(2, 1, barom);
    EXPECT_EQ(core::getbflg(1, 2), bring);
    EXPECT_EQ(core::getbflg(2, 1), bring);
}

}  // namespace
