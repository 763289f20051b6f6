// Symbolic conformer search and its store: ring fingerprints, candidate
// lists and rings without one, the passes, the symmetry refusals, the
// energy and the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/pathtools.h"
#include "core/optblocks.h"
#include "core/rounding.h"
#include "core/trace.h"
#include "rings/fusionster.h"
#include "rings/ringrec.h"
#include "rings/ringstrain.h"
#include "rings/symconf.h"
#include "rings/symsearch.h"
#include "rings/templates.h"
#include "tests/rings/ringsys.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using namespace hx::ringconf;

// The ring system set up as far as the search: descriptors at the fusions,
// offsets, strain weights, hashes and candidate lists.
void searchsetup(hxtest::ringsys &s, const std::string &smiles)
{
    // The helper returns void because ASSERT macros need it. A failed ASSERT leaves this helper
    // only, not the test that called it.
    ASSERT_TRUE(hxtest::setupring(s, smiles)) << smiles;
    ASSERT_NE(allcis(0), 0);
    alltrans();
    fuseoffs();
    // The strain weights and hashes are taken from the whole piece, since the current molecule is
    // by now the copy stripped to its rings and has lost the substituents.
    ringstrain(s.full);
    ringhash(s.full);
    ASSERT_EQ(alltempl(), 1);
    // The cap is copied from the options here, so a test sets drvopt.cachemax before this set-up
    // or overwrites symcap after it.
    symcap = drvopt.cachemax;
}

// One search pass with the tolerance and short-list setting given.
int runpass(int tolerance, int shortonly)
{
    // Both settings are globals that stay as they are after the pass. The result counts the
    // conformers accepted, which can be more than the store holds once symcap is reached.
    taerr = tolerance;
    shortlist = shortonly;
    return genconf();
}

// Conformers stored per template identifier of ring 0.
std::map<std::string, int> byident()
{
    std::map<std::string, int> m;
    // Conformers that differ in torsions or in the templates of other rings fall under the same
    // key. Asking the map for an identifier that was not stored gives 0.
    for (const auto &c : symconfs) m[c->idents.at(0)] += 1;
    return m;
}

// Options, trace flag and conformer store are globals, so they are reset after each test. The
// tolerance, the short-list flag and the cap are left alone: runpass and searchsetup set them
// anew.
struct Search : ::testing::Test {
    void TearDown() override
    {
        freesym();
        drvopt = drvopt_t{};
        trace.r = 0;
    }
};

TEST_F(Search, RingFingerprints)
{
    // The expected sums fit 4 for a ring atom without a double bond in the ring and 3 for one with
    // it: cyclopentene gives 3 x 4 + 2 x 3 = 18, while the ketone keeps 5 x 4 = 20 because its
    // double bond points out of the ring. The three-ring stands apart with 3 x 3 = 9.
    const struct {
        const char *smiles;
        int gamma;
    } cases[] = {
        {"C1CCCCC1", 24}, {"c1ccccc1", 18}, {"C1CCCC1", 20}, {"O=C1CCCC1", 20}, {"C1=CCCC1", 18}, {"C1CC1", 9},
    };
    for (const auto &c : cases) {
        hxtest::ringsys s;
        ASSERT_TRUE(hxtest::setupring(s, c.smiles));
        EXPECT_EQ(ringgamma(*ringrecs[0]), c.gamma) << c.smiles;
    }
}

TEST_F(Search, CandidatesAscendByScoreStarsOnlyForFusedRings)
{
    for (const char *smi : {"C1CCCCC1", "C1CCC2CCCCC2C1"}) {
        hxtest::ringsys s;
        searchsetup(s, smi);
        for (const auto &rp : ringrecs) {
            const ringrec &r = *rp;
            ASSERT_FALSE(r.cands.empty());
            bool starred = false;
            for (size_t i = 0; i < r.cands.size(); ++i) {
                const tmplcand &c = r.cands[i];
                EXPECT_EQ(c.t->size, r.size);
                starred = starred || c.t->stars > 0;
                EXPECT_EQ(c.gdiff, std::abs(c.t->gamma - r.gamma));
                if (i == 0) continue;
                const tmplcand &p = r.cands[i - 1];
                // At equal scores the template with fewer stars comes first, so a plain template
                // is tried before a starred one of the same score.
                EXPECT_TRUE(p.score < c.score || (p.score == c.score && p.t->stars <= c.t->stars)) << smi << " " << i;
            }
            EXPECT_EQ(starred, r.fused == 1) << smi;
            EXPECT_STREQ(r.cands[0].t->ident, "chair");
            // The score of 27 holds for the single ring and for both rings of decalin. The
            // energies expected in the search tests below build on it.
            EXPECT_EQ(r.cands[0].score, 27);
        }
    }
}

// The data files beside the sources, read by -# rcfg from the working
// directory.
std::string datafile(const std::string &name)
{
    // A file that cannot be opened gives an empty string, and the failure then shows in replaced,
    // which does not find its text.
    std::ifstream in(std::string(HALVEX_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Exchanges the first occurrence only and works on a copy, so the caller's text stays whole. A
// text that is not found is reported and the input comes back unchanged; calling replace with npos
// would throw.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// No fixture is needed, because the engine runs as a process of its own and leaves the globals of
// this test program untouched.
TEST(SearchTemplates, ARingWithoutATemplateOfItsSizeIsSaidAndNotBuilt)
{
    // Ring templates of -# rcfg without those of three-rings, or with only
    // the starred one of the four-rings, which a ring takes only when it is
    // fused.
    const std::string whole = datafile("rings.ctx");
    // These blocks must match data/rings.ctx character by character, blanks included. Whoever
    // edits the three- or four-ring templates there has to edit them here too.
    const std::string threes = " /TEMPLATE\n3 3\n    0    0    0      0  12   1 0 planar\n"
                               "    0    0    0      0  10   2 0 planar_1db\n    0    0    0      0   9   3 0 planar_3sp2\n";
    const std::string fours = " /TEMPLATE\n4 5\n   30  -30   30  -30      0  16   4 0 folded\n"
                              "   50  -50   50  -50    120  16   5 0 *folded\n    0    0    0    0     50  16   6 0 planar\n"
                              "    0    0    0    0      0  14   7 0 planar_1db\n    0    0    0    0      0  12   8 0 planar_2db\n";
    const std::string nothrees = replaced(whole, threes, "");
    // The second number of the header is the count of rows that follow, so it drops from 5 to 1
    // together with the rows.
    const std::string starredfour =
        replaced(whole, fours, " /TEMPLATE\n4 1\n   50  -50   50  -50    120  16   5 0 *folded\n");
    const struct {
        const char *what;
        const std::string &templates;
        const char *smiles;
        const char *error;  // "" when the record is built
    } cases[] = {
        {"cyclopropane without three-ring templates", nothrees, "C1CC1",
         "\nERROR alltempl(): Missing ring template for 1 3 2 \n"},
        {"cyclobutane with a starred template only", starredfour, "C1CCC1",
         "\nERROR alltempl(): Missing ring template for 1 4 3 2 \n"},
        {"fused four-rings with a starred template only", starredfour, "C1CC2CCC12", ""},
        {"cyclopropane with every template", whole, "C1CC1", ""},
    };
    for (const auto &c : cases) {
        // The templates arrive as the file in and are copied to rings.ctx, with stdval.ctx put
        // beside them, before the engine starts. The copies are chained with &&, so the engine
        // does not run on an incomplete set.
        const std::string args = std::string("-v >/dev/null 2>&1; cp in rings.ctx && cp ") + HALVEX_SOURCE_DIR +
                                 "/data/stdval.ctx . && echo '" + c.smiles + " ring' | " + HALVEX_BINARY +
                                 " -i t=smiles -# rcfg > out 2> err";
        std::string out, err;
        // The status is that of the engine, the last command of the pipe. It is 0 for the refused
        // records too: a record that cannot be built does not make the run fail.
        EXPECT_EQ(hxtest::runcommand(args, c.templates, out, err), 0) << c.what;
        if (*c.error != '\0') {
            // The two messages are searched as one string, so the second must follow the first
            // with nothing in between.
            EXPECT_NE(err.find(std::string(c.error) + "ERROR gen3d(): Unable to build a 3D structure\n"), std::string::npos)
                << c.what << "\n" << err;
            EXPECT_NE(err.find("\n1 record(s) read, 0 converted\n"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(err.find("alltempl()"), std::string::npos) << c.what;
            EXPECT_NE(err.find("\n1 record(s) read, 1 converted\n"), std::string::npos) << c.what;
            EXPECT_NE(out.find("ring\n"), std::string::npos) << c.what;
        }
    }
}

TEST_F(Search, CyclohexaneChairComesFirst)
{
    hxtest::ringsys s;
    searchsetup(s, "C1CCCCC1");
    const int n = runpass(7, 1);
    ASSERT_GT(n, 0);
    // Count and store size agree only as long as the cap has dropped nothing.
    EXPECT_EQ(static_cast<int>(symconfs.size()), n);
    EXPECT_EQ(symconfs.front()->idents[0], "chair");
    EXPECT_EQ(symconfs.front()->energy, 27);
    // The short list never tries candidates over 100 or of another gamma.
    for (const auto &c : symconfs) EXPECT_LE(c->energy, 100);
    for (size_t i = 1; i < symconfs.size(); ++i) EXPECT_LE(symconfs[i - 1]->energy, symconfs[i]->energy);
    // Two chair variants of equal energy: the later one stands first.
    ASSERT_EQ(byident()["chair"], 2);
    EXPECT_GT(symconfs[0]->number, symconfs[1]->number);
}

TEST_F(Search, MolecularSymmetryRefusesEqualKeys)
{
    const struct {
        const char *smiles;
        int rc, symoff, chairs;
    } cases[] = {
        {"C1CCCCC1", 0, 0, 2},   // no key without rc
        {"C1CCCCC1", 1, 0, 1},   // both chairs look alike
        {"C1CCCCC1", 1, 1, 2},   // symmetry check off
        {"CC1CCCCC1", 1, 0, 2},  // methyl axial or equatorial
    };
    for (const auto &c : cases) {
        drvopt.rc = c.rc;
        drvopt.symoff = c.symoff;
        hxtest::ringsys s;
        searchsetup(s, c.smiles);
        ASSERT_GT(runpass(7, 1), 0);
        EXPECT_EQ(byident()["chair"], c.chairs) << c.smiles << " rc " << c.rc << " symoff " << c.symoff;
        // TearDown runs once, after the whole loop. The store is emptied here so that the next
        // case counts its own chairs only.
        freesym();
    }
}

TEST_F(Search, EquatorialMethylChairIsCheaper)
{
    // The methyl adds its weight on both of its ring bonds when it stands
    // axial: 2 x 18 tenths, 4 in the energy.
    hxtest::ringsys s;
    searchsetup(s, "CC1CCCCC1");
    ASSERT_GT(runpass(7, 1), 0);
    // The store is sorted by energy, so the energies collected here ascend and the equatorial
    // chair comes first.
    std::vector<int> chairs;
    for (const auto &c : symconfs)
        if (c->idents[0] == "chair") chairs.push_back(c->energy);
    ASSERT_EQ(chairs.size(), 2u);
    EXPECT_EQ(chairs[0], 27);
    // The axial methyl adds 3.6, rounded to 4, to the chair's 27.
    EXPECT_EQ(chairs[1], 31);
    EXPECT_EQ(symconfs.front()->pitzer, 0);
}

TEST_F(Search, StoreKeepsTheCheapestUpToItsCap)
{
    hxtest::ringsys s;
    searchsetup(s, "C1CCCCC1");
    // This has to follow searchsetup, which would set the cap back to the option's value.
    symcap = 3;
    // The full candidate list is used so that more than three conformers are accepted and the cap
    // has something to drop.
    const int n = runpass(30, 0);
    EXPECT_GT(n, 3) << "accepted ones dropped by the cap still count";
    ASSERT_EQ(symconfs.size(), 3u);
    EXPECT_EQ(symconfs.front()->energy, 27);
    EXPECT_GT(symconfs.back()->number, 0);
}

TEST_F(Search, PassesFindDecalinInTheFirst)
{
    drvopt.cachemax = 40;
    trace.r = 1;
    hxtest::ringsys s;
    searchsetup(s, "C1CCC2CCCCC2C1");
    // Starts with the wrong value, so the check below also proves that searchpasses writes it.
    bool timedout = true;
    const int n = searchpasses(timedout);
    EXPECT_FALSE(timedout);
    ASSERT_GT(n, 0);
    EXPECT_NE(hxtest::said.find("\nINFORMATION ringfrag(): TAERR: 7\n"), std::string::npos);
    EXPECT_EQ(hxtest::said.find("TAERR: 30"), std::string::npos) << "the first pass found them";
    EXPECT_NE(hxtest::said.find(" symbolic conformer(s) generated (before energy cut-off, max. 1000)\n"),
              std::string::npos);
    // Trans-decalin: two chairs and no misfit at the fused bond.
    const symconf &c = *symconfs.front();
    EXPECT_EQ(c.idents[0], "chair");
    EXPECT_EQ(c.idents[1], "chair");
    EXPECT_EQ(c.deltata, 0);
    // Two chairs at 27 each, with nothing added for misfit or strain.
    EXPECT_EQ(c.energy, 54);
}

// The combinations of a plain depth-first walk over the candidate lists
// (cursor of every ring), at most limit of them and within a step budget.
void plainwalk(size_t r, std::vector<size_t> &at, std::vector<std::vector<size_t>> &out, size_t limit, long &budget)
{
    // Reference for the real search: it tries every listed candidate of a ring in turn and goes
    // one ring deeper after each that fits, with no shortcut. The budget is passed by reference
    // and shared by all levels; when it has run down to 0 the list may be incomplete.
    ringrec &ring = *ringrecs[r];
    for (size_t c = 0; c < ring.cands.size() && out.size() < limit && budget > 0; ++c, --budget) {
        const tmplcand &k = ring.cands[c];
        // Must apply the same limits as the search itself. A gamma that is off by one still
        // passes, and rings of maxrsize or more may score up to 200 instead of 100.
        if (shortlist && (k.gdiff > 1 || k.score > (ring.size < maxrsize ? 100 : 200))) continue;
        std::copy(k.variant->ta, k.variant->ta + ring.size, ring.ta);
        // Set for each candidate and not once before the loop, because the recursion leaves it on
        // a deeper ring. The torsions and this index must both be in place when rccompat is asked.
        ringcur = r;
        if (!rccompat()) continue;
        at.push_back(c);
        if (r + 1 == ringrecs.size()) out.push_back(at);
        else plainwalk(r + 1, at, out, limit, budget);
        at.pop_back();
    }
}

TEST_F(Search, SkipsNothingAndKeepsTheOrderOfAPlainWalk)
{
    const char *systems[] = {
        "C1CCC2CCCCC2C1",
        "C1CCC2C(C1)CCC1C2CCC2CCCC12",
        "C1C2CC3CC1CC(C2)C3",
        "C1CC2CC1C1CCCCC21",
        "C1CCC2CC3CC4CC5CC6CCCCC6CC5CC4CC3CC2C1",
        "C1C2CC3C4CC5CC(C4)C(C2)C3C5C1",
        "O=C1CC2CCC3C(CCC4CC(=O)C=CC34)C2C1",
        "C1=CC2=CC3=CC=CC=C3C=C2C=C1",
        "C12C3C4C1C5C2C3C45",
    };
    for (const char *smi : systems) {
        hxtest::ringsys s;
        searchsetup(s, smi);
        for (const passdef &p : passes) {
            taerr = p.taerr;
            shortlist = p.shortlist;
            std::vector<std::vector<size_t>> plain, walked;
            std::vector<size_t> at;
            long budget = 3000000;
            plainwalk(0, at, plain, 3000, budget);
            // The plain walk has moved ringcur, so the search is put back to the first candidate
            // of the first ring.
            ringcur = 0;
            ringrecs[0]->state = 1;
            ringrecs[0]->cursor = 0;
            // A combination is the candidate position of each ring, the same form plainwalk
            // stores. It must be read after each step, before the next one moves the cursors.
            auto cursors = [] {
                std::vector<size_t> c;
                for (const auto &r : ringrecs) c.push_back(r->cursor);
                return c;
            };
            // An argument of 1 asks for the first combination and 0 for the next. The function
            // shares its name with its namespace, hence the full qualification.
            if (rcfilter() && hx::ringconf::ringconf(1)) {
                walked.push_back(cursors());
                while (walked.size() < plain.size() && hx::ringconf::ringconf(0)) walked.push_back(cursors());
            }
            // A walk cut by its budget is compared as far as it went.
            if (budget > 0) {
                EXPECT_EQ(walked.size(), plain.size()) << smi << " TAERR " << taerr;
            }
            // The walk can be longer only when the plain one found nothing, and then by one. A
            // walk that is too short stays short and fails the comparison.
            walked.resize(std::min(walked.size(), plain.size()));
            EXPECT_TRUE(walked == plain) << smi << " TAERR " << taerr << " shortlist " << shortlist;
        }
    }
}

TEST_F(Search, StarredTwinWithTheSameSignsIsRefused)
{
    hxtest::ringsys s;
    searchsetup(s, "C1CCC2CCCCC2C1");
    // Starred conformer and twin must both be in the store to be compared, and a low cap could
    // drop one of them.
    symcap = 1000;
    ASSERT_GT(runpass(30, 0), 0);
    int starred = 0, twinned = 0;
    for (size_t i = 0; i < symconfs.size(); ++i)
        for (size_t r = 0; r < ringrecs.size(); ++r) {
            const symconf &c = *symconfs[i];
            const tmpl *t = c.tmpls[r];
            if (t->stars == 0 || !ringrecs[r]->fused) continue;
            starred += 1;
            for (const auto &d : symconfs) {
                // Only conformers numbered lower count, those accepted before the starred one. The
                // twin goes first into samesigns, which is not symmetric where torsions are zero.
                if (d->number >= c.number || d->tmpls[r] != t->twin) continue;
                twinned += 1;
                EXPECT_FALSE(samesigns(ringrecs[r]->size, conftors(*d, r), conftors(c, r), ringrecs[r]->planarb))
                    << c.idents[r] << " repeats " << d->idents[r];
            }
        }
    // Without these two counts the test would pass even if no pair had been compared.
    EXPECT_GT(starred, 0);
    EXPECT_GT(twinned, 0);
}

TEST_F(Search, FusedMisfitCostsHalfItsDegreesAboveSeven)
{
    hxtest::ringsys s;
    searchsetup(s, "C1CCC2CCCCC2C1");
    ringrec &r = *ringrecs[1];
    // No search runs here, so cursors and torsions are set by hand. With all torsions at zero, the
    // only misfit is the one put on the shared bond below.
    for (auto &rp : ringrecs) rp->cursor = 0;
    for (int k = 0; k < r.size; ++k) r.ta[k] = 0;
    for (int k = 0; k < ringrecs[0]->size; ++k) ringrecs[0]->ta[k] = 0;
    int k = 0;
    while (r.partta[k] == nullptr) ++k;
    int d = 0, p = 0;
    for (const auto &[miss, want] : {std::pair{8, 4}, std::pair{7, 0}, std::pair{-20, 10}}) {
        // The torsion is set off from the value the partner asks for by exactly the misfit. The 7
        // degrees are a threshold and are not subtracted: 8 costs 8 / 2 = 4, 7 costs nothing, and
        // -20 costs 10 whatever its sign.
        r.ta[k] = builder::normdeg(*r.partta[k] + r.taoff[k] + miss);
        confener(d, p);
        EXPECT_EQ(d, want) << miss;
    }
}

TEST_F(Search, StrainInterpolatesBetweenTorsionRanges)
{
    // P0 = 10, P+ = 20 + 4, P- = 40 + 2.
    auto f = [](int t, int size = 6) { return bondpitz(t, size, 40, 20, 2, 4, 10); };
    EXPECT_EQ(f(60), 24);
    EXPECT_EQ(f(-60), 42);
    EXPECT_EQ(f(0), 10);
    EXPECT_EQ(f(125), 10);
    EXPECT_EQ(f(150), 0);
    // Between 10 and 45 degrees the value runs from P0 to P+: 27 is 17 of 35 degrees along, so 10
    // + 14 x 17 / 35 = 16.8 before rounding. The next two lines do the same from -45 to -10 and
    // from 75 to 110 degrees.
    EXPECT_EQ(f(27), static_cast<int>(core::rndhalf(10 + 14.0 * 17 / 35)));
    EXPECT_EQ(f(-27), static_cast<int>(core::rndhalf(42 + (10 - 42) * 18.0 / 35)));
    EXPECT_EQ(f(90), static_cast<int>(core::rndhalf(24 + (10 - 24) * 15.0 / 35)));
    EXPECT_EQ(f(60, 9), 2) << "nine-rings weigh a tenth";
}

TEST_F(Search, SignsAgree)
{
    const int free6[6] = {0, 0, 0, 0, 0, 0}, cis6[6] = {1, 1, 1, 1, 1, 1};
    const int a[6] = {60, -60, 60, -60, 60, -60}, b[6] = {50, -40, 30, -20, 10, -5};
    const int c[6] = {60, -60, 60, -60, 60, 60}, z[6] = {0, -60, 60, -60, 60, -60};
    EXPECT_EQ(samesigns(6, a, b, free6), 1);
    EXPECT_EQ(samesigns(6, a, c, free6), 0);
    EXPECT_EQ(samesigns(6, a, z, free6), 1) << "a zero torsion of a free bond matches";
    EXPECT_EQ(samesigns(6, a, z, cis6), 0) << "of a fixed bond it needs a zero";
    // The zero is now in the first argument, and there it does not match a torsion of 60: the
    // order of the arguments matters.
    EXPECT_EQ(samesigns(6, z, a, free6), 0);
}

// Number of times what occurs in text.
size_t occurs(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Search, PassesWidenUntilOneFindsACombinationWithinTheTimeLimit)
{
    // Each system finds its first combinations in the pass given (0: none
    // does); with the user time limit on, a limit already passed ends the
    // search before the first pass, a generous one changes nothing.
    constexpr long off = 0, passed = -1, generous = 100000000;
    struct {
        const char *smiles;
        long limit;
        int passes;  // passes run
        bool found, timedout;
    } cases[] = {
        {"C1CCCCC1", off, 1, true, false},
        {"C1CC2CC1C2", off, 2, true, false},           // bicyclo[2.1.1]hexane: 30 degrees at the fusions
        {"C1=CC=C=CC=C1", off, 3, true, false},        // cyclic allene: templates off the short list
        {"C1=CC=C=CC2CC1C2", off, 4, true, false},     // both
        {"C1=CC=C2C=C1CCC2", off, 5, true, false},     // bridged benzene: 45 degrees
        {"C1CC2=CCC1C2", off, 5, false, false},        // bridgehead double bond
        {"C1CCCCC1", passed, 0, false, true},
        {"C1CC2CC1C2", generous, 2, true, false},
    };
    // Tolerance of each pass in order; it hides the global of the same name inside this test.
    const int taerr[] = {7, 30, 7, 30, 45};
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.smiles) + " limit " + std::to_string(c.limit));
        drvopt = drvopt_t{};
        drvopt.cachemax = 40;
        trace.r = 1;
        hxtest::ringsys s;
        searchsetup(s, c.smiles);
        // The limit goes on after the set-up, so that it bears on the search alone.
        drvopt.toon = c.limit != off;
        drvopt.timeout = c.limit;
        hxtest::said.clear();
        // Starts as the opposite of what is expected, so a flag left unwritten fails the check.
        bool timedout = !c.timedout;
        const int n = searchpasses(timedout);
        EXPECT_EQ(n > 0, c.found) << hxtest::said;
        EXPECT_EQ(timedout, c.timedout);
        EXPECT_EQ(occurs(hxtest::said, "ERROR ringfrag(): Time out\n"), c.timedout ? 1u : 0u) << hxtest::said;
        // Together with the line above, this rules out a time-out message from any other routine.
        EXPECT_EQ(occurs(hxtest::said, "Time out"), c.timedout ? 1u : 0u) << hxtest::said;
        std::string heads;
        for (int i = 0; i < c.passes; ++i) {
            heads += "\nINFORMATION ringfrag(): TAERR: " + std::to_string(taerr[i]) + "\n";
            if (i >= 2) heads += "INFORMATION ringfrag(): extended template list\n";
        }
        std::string got;
        for (size_t at = hxtest::said.find("\nINFORMATION ringfrag(): TAERR: "); at != std::string::npos;
             at = hxtest::said.find("\nINFORMATION ringfrag(): TAERR: ", at + 1)) {
            // The header starts with a line break of its own, so the search for its end begins at
            // TAERR; from the start it would find that first break.
            const size_t end = hxtest::said.find("\n", hxtest::said.find("TAERR", at));
            got += hxtest::said.substr(at, end + 1 - at);
            if (hxtest::said.compare(end + 1, 46, "INFORMATION ringfrag(): extended template list") == 0)
                got += "INFORMATION ringfrag(): extended template list\n";
        }
        // Comparing the joined headers checks the number of passes, their order, tolerances and
        // lists at once. For a limit already passed both texts are empty.
        EXPECT_EQ(got, heads);
        freesym();
    }

    // A limit passed during a pass ends the search of that pass.
    drvopt = drvopt_t{};
    drvopt.cachemax = 40;
    hxtest::ringsys s;
    searchsetup(s, "C1CCCCC1");
    drvopt.toon = 1;
    drvopt.timeout = passed;
    hxtest::said.clear();
    // runpass goes round the clock test that searchpasses makes before its first pass, so the
    // limit is met inside the search and the message names ringconf instead of ringfrag.
    EXPECT_EQ(runpass(7, 1), 0);
    EXPECT_NE(hxtest::said.find("ERROR ringconf(): Time out\n"), std::string::npos) << hxtest::said;
}

}  // namespace
