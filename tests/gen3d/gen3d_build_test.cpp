// The 3D build through the engine call: SMILES in, SD records with
// coordinates and hydrogens out, measured against the engine's standard
// values and the stereo and shape the input asks for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builder/fragments.h"
#include "builder/intcoord.h"
#include "builder/prepgeom.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "perception/prepare.h"
#include "tests/gen3d/gen3d_support.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"

namespace {

using namespace hx;
using hxtest::sdrecord;
using ::testing::HasSubstr;
using ::testing::Not;

// The wh option makes the engine write hydrogens too. The atom counts and the angle checks below
// rely on that, so a test that wants heavy atoms only gives its own command line.
constexpr const char *build = "halvex -i t=smiles -d wh";

// Takes whole input lines, each ended by a newline, and runs them as one engine call. A SMILES
// line that cannot be built leaves no record, so the index in the result may fall behind the input
// line number. The run messages are copied out only when msg is given.
std::vector<sdrecord> buildall(const std::string &smiles, std::string *msg = nullptr)
{
    const hxtest::result r = hxtest::run(build, smiles);
    if (msg != nullptr) *msg = r.msg;
    return hxtest::sdrecords(r.out);
}

// Adds the newline itself, so callers pass the bare SMILES. The count is checked with EXPECT
// because the ASSERT macros need a function returning void; when nothing was built, the caller
// gets an empty record and the test is already marked as failed.
sdrecord buildone(const std::string &smiles)
{
    const auto recs = buildall(smiles + "\n");
    EXPECT_EQ(recs.size(), 1u) << smiles;
    return recs.empty() ? sdrecord{} : recs[0];
}

// The wrapper gives the SMILES a type of its own, so that the stream operator below can print it
// in the name of a failing case; without that operator GoogleTest would show the raw bytes of the
// struct.
struct geomcase {
    const char *smiles;
};

std::ostream &operator<<(std::ostream &os, const geomcase &c)
{
    return os << c.smiles;
}

class StandardGeometry : public ::testing::TestWithParam<geomcase> {};

// The expected values come from the engine's own tables, looked up for the molecule that refmol
// leaves in the global curmol. Atom i of the written record is compared with atom i of curmol, so
// both must number atoms alike, hydrogens included; the atom count is asserted before any index is
// used.
TEST_P(StandardGeometry, BondLengthsAndAnglesAreTheStandardValues)
{
    const std::string smi = GetParam().smiles;
    const sdrecord r = buildone(smi);
    ASSERT_TRUE(hxtest::refmol(smi));
    ASSERT_EQ(static_cast<int>(r.atoms.size()), curmol->nat) << "hydrogens are written";
    int nangles = 0;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        for (int k = 0; k < maxnb; ++k) {
            const int j = x.nb[k];
            // A 0 marks an empty neighbour slot. It is skipped rather than taken as the end of the
            // list, so gaps between used slots do no harm.
            if (j == 0) continue;
            // Each bond is listed at both of its atoms; taking it only from the lower number
            // measures it once.
            if (j > i) {
                EXPECT_NEAR(hxtest::sddist(r, i, j), builder::getbl(i, j, builder::icstd), 0.001)
                    << smi << " bond " << i << "-" << j;
            }
            // Starting at k + 1 takes each pair of neighbours once: a carbon with four neighbours
            // gives 3 + 2 + 1 = 6 angles.
            for (int l = k + 1; l < maxnb; ++l) {
                const int m = x.nb[l];
                if (m == 0) continue;
                ++nangles;
                // getba answers in radians and sdangle in degrees, hence the division by degrad.
                EXPECT_NEAR(hxtest::sdangle(r, j, i, m), builder::getba(j, i, m, builder::icstd) / builder::degrad, 0.1)
                    << smi << " angle " << j << "-" << i << "-" << m;
            }
        }
    }
    // Keeps a case from passing with no angle compared. A new case therefore needs an atom with at
    // least two neighbours, as C#N has through the hydrogen on its carbon.
    EXPECT_GT(nangles, 0);
}

INSTANTIATE_TEST_SUITE_P(Acyclic, StandardGeometry,
                         ::testing::Values(geomcase{"CCCC"}, geomcase{"CCCCCCCCCC"}, geomcase{"CC(C)(C)C"},
                                           geomcase{"CC(=O)N"}, geomcase{"CC(=O)O"}, geomcase{"C/C=C/C"},
                                           geomcase{"C/C=C\\C"}, geomcase{"CC#CC"}, geomcase{"CC=C=CC"},
                                           geomcase{"O=C=O"}, geomcase{"CCO"}, geomcase{"CN(C)C"},
                                           geomcase{"F[C@H](Cl)Br"}, geomcase{"C#N"},
                                           geomcase{"C=CC=C"}, geomcase{"CCOC(=O)C"}));

TEST(Gen3dShape, ChainsComeOutFullyExtended)
{
    for (int n : {4, 10}) {
        const sdrecord r = buildone(std::string(static_cast<size_t>(n), 'C'));
        // Ten carbons give seven torsions, from 1-2-3-4 to 7-8-9-10. The absolute value is taken
        // because +180 and -180 are the same extended shape.
        for (int i = 1; i + 3 <= n; ++i)
            EXPECT_NEAR(std::fabs(hxtest::sdtorsion(r, i, i + 1, i + 2, i + 3)), 180.0, 0.1) << n << " carbons, " << i;
    }
}

TEST(Gen3dShape, DoubleBondsKeepTheirConfiguration)
{
    struct dbcase {
        const char *smiles;
        double torsion;  // C1-C2=C3-C4
    };
    // Only the relation of the two marks counts: equal slashes put the outer atoms on opposite
    // sides (180), unequal ones on the same side (0). That is why C\C=C\C expects the same torsion
    // as C/C=C/C.
    for (const dbcase c : {dbcase{"C/C=C/C", 180.0}, dbcase{"C/C=C\\C", 0.0}, dbcase{"C\\C=C\\C", 180.0},
                           dbcase{"C\\C=C/C", 0.0}, dbcase{"F/C=C/Cl", 180.0}, dbcase{"F/C=C\\Cl", 0.0}}) {
        const sdrecord r = buildone(c.smiles);
        EXPECT_NEAR(std::fabs(hxtest::sdtorsion(r, 1, 2, 3, 4)), c.torsion, 0.1) << c.smiles;
    }
}

TEST(Gen3dShape, CentreDrawnNearlyOnALineKeepsItsConfiguration)
{
    // TAFXIH (MMFF94 suite) as RDKit draws it: at C3 the plain bonds to C1
    // and C4 make 176.5 degrees, bent towards the hashed Br17; the implicit
    // hydrogen faces the viewer. In the experimental structure
    // (C1 - C3) . ((C4 - C3) x (Br17 - C3)) is +3.2.
    const hxtest::result res =
        hxtest::run("halvex -i t=sdf -d wh", hxtest::fixture("gen3d/fixtures/tafxih_wedge.sdf"));
    EXPECT_THAT(res.msg, HasSubstr("1 record(s) read, 1 converted\n"));
    const auto recs = hxtest::sdrecords(res.out);
    ASSERT_EQ(recs.size(), 1u);
    const sdrecord &r = recs[0];
    ASSERT_GE(r.atoms.size(), 17u);
    // Shows that the output keeps the input numbering, which the atom numbers in the volume below
    // depend on.
    ASSERT_EQ(r.atoms[16].el, "Br");
    const auto at = [&](int i) { return r.atoms[static_cast<size_t>(i - 1)].p; };
    const double vol = hxtest::sddot(hxtest::sdsub(at(1), at(3)),
                                     hxtest::sdcross(hxtest::sdsub(at(4), at(3)), hxtest::sdsub(at(17), at(3))));
    // The mirror image would give a negative volume and a flattened centre one near zero, so a
    // bound of 1.0 rejects both and still leaves room below the experimental value.
    EXPECT_GT(vol, 1.0);
}

TEST(Gen3dShape, TripleBondsAndCumulenesAreLinear)
{
    const sdrecord yne = buildone("CC#CC");
    EXPECT_NEAR(hxtest::sdangle(yne, 1, 2, 3), 180.0, 0.1);
    EXPECT_NEAR(hxtest::sdangle(yne, 2, 3, 4), 180.0, 0.1);
    const sdrecord co2 = buildone("O=C=O");
    ASSERT_EQ(co2.atoms.size(), 3u);
    EXPECT_NEAR(hxtest::sdangle(co2, 1, 2, 3), 180.0, 0.1);
    EXPECT_NEAR(hxtest::sddist(co2, 1, 2), hxtest::sddist(co2, 2, 3), 0.001);
}

TEST(Gen3dShape, AlleneEndsArePerpendicular)
{
    // C1 C2=C3=C4 C5: the planes of the two ends stand at 90 degrees.
    const sdrecord r = buildone("CC=C=CC");
    EXPECT_NEAR(hxtest::sdangle(r, 2, 3, 4), 180.0, 0.1);
    // The torsion leaves out the middle atom 3: atoms 2, 3 and 4 lie on one line, so a torsion
    // about 2-3 or 3-4 would have no defined plane.
    EXPECT_NEAR(std::fabs(hxtest::sdtorsion(r, 1, 2, 4, 5)), 90.0, 0.1);
}

TEST(Gen3dFragments, SecondFragmentStartsFiveAngstromBeyondTheFirst)
{
    // Ethanol (3 heavy atoms, 6 hydrogens) and water (1 + 2).
    const sdrecord r = buildone("CCO.O");
    ASSERT_EQ(r.atoms.size(), 12u);
    std::set<int> second;
    // Ethanol takes numbers 1 to 9 with its hydrogens, so water is 10 to 12.
    for (int i = 10; i <= 12; ++i) second.insert(i);
    // Each count is 0 or 1, so they are equal only when both ends of the bond lie in the same
    // fragment.
    for (const auto &b : r.bonds) EXPECT_EQ(second.count(b.a), second.count(b.b)) << "bonds stay in their fragment";
    for (size_t c = 0; c < 3; ++c) {
        double top = -1e9, low = 1e9;
        for (int i = 1; i <= static_cast<int>(r.atoms.size()); ++i) {
            const double v = r.atoms[static_cast<size_t>(i - 1)].p[c];
            if (second.count(i))
                low = std::fmin(low, v);
            else
                top = std::fmax(top, v);
        }
        // The gap is between the highest coordinate of the first fragment and the lowest of the
        // second, on each axis separately. SD coordinates have four decimals, so rounding alone
        // can shift the difference by 0.0001.
        EXPECT_NEAR(low - top, 5.0, 0.0002) << "axis " << c;
    }
}

TEST(Gen3dFragments, EveryFragmentIsBuilt)
{
    const sdrecord r = buildone("CCCC.OCC(=O)O");
    EXPECT_NEAR(std::fabs(hxtest::sdtorsion(r, 1, 2, 3, 4)), 180.0, 0.1);
    EXPECT_GT(hxtest::sddist(r, 4, 5), 1.5);
}

TEST(Gen3dFailure, RingSystemsAreReportedAndCounted)
{
    // A bridged system whose stereo marks cannot be built.
    std::string msg;
    // The failing line stands between two good ones, so the test also shows that the run goes on
    // after a failure.
    const auto recs = buildall("CCC\n[C@H]12CC[C@H](C2)CC1 norbornane\nCCO\n", &msg);
    EXPECT_EQ(recs.size(), 2u) << "SMILES input has no record to write for a failure";
    EXPECT_THAT(msg, HasSubstr("(half-defined)\n                1-7-5\nERROR gen3d(): Unable to build a 3D structure\n"));
    EXPECT_THAT(msg, HasSubstr("3 record(s) read, 2 converted\n   1 halvex error(s)\n"));
}

TEST(Gen3dFailure, AModelThatFailsTheQualityCheckIsDroppedUnlessTheCheckIsOff)
{
    // Hexa-tert-butylbenzene without the conformational analysis (-# q)
    // keeps bad contacts. With the check off (-# w) the check still speaks
    // but the model is written, the one that bad contacts allowed (-d wb)
    // give as well.
    const std::string smiles = "CC(C)(C)c1c(C(C)(C)C)c(C(C)(C)C)c(C(C)(C)C)c(C(C)(C)C)c1C(C)(C)C hexa\n";
    // Each case reads one record, so written is 0 or 1 and also selects the statistics line
    // expected below.
    const struct {
        const char *cmdline;
        const char *messages;  // the ERROR lines
        size_t written;
    } cases[] = {
        {"halvex -i t=smiles -# q",
         "ERROR quality(): Bad contacts detected\n"
         "ERROR gen3d(): 3D structure didn't pass the quality check\n"
         "ERROR gen3d(): Unable to build a single conformation\n",
         0},
        {"halvex -i t=smiles -# q,w", "ERROR quality(): Bad contacts detected\n", 1},
        {"halvex -i t=smiles -# q -d wb", "", 1},
    };
    std::vector<std::string> models;
    for (const auto &c : cases) {
        const hxtest::result r = hxtest::run(c.cmdline, smiles);
        std::string errors;
        // Collects the text from each ERROR to the end of its line, newline included, so the
        // messages must match in number and order as well as in wording.
        for (size_t at = r.msg.find("ERROR"); at != std::string::npos; at = r.msg.find("ERROR", at + 1))
            errors += r.msg.substr(at, r.msg.find('\n', at) + 1 - at);
        EXPECT_EQ(errors, c.messages) << c.cmdline;
        const std::vector<sdrecord> recs = hxtest::sdrecords(r.out);
        ASSERT_EQ(recs.size(), c.written) << c.cmdline;
        EXPECT_THAT(r.msg, HasSubstr(c.written == 1 ? "1 record(s) read, 1 converted\n"
                                                    : "1 record(s) read, 0 converted\n   1 halvex error(s)\n"))
            << c.cmdline;
        // Cutting at V2000 leaves the header lines out of the comparison. It is done only for a
        // written model, since substr would throw if the mark were not found.
        if (c.written == 1) models.push_back(r.out.substr(r.out.find("V2000")));
    }
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0], models[1]);
}

TEST(Gen3dFailure, SdInputWritesTheOriginalRecord)
{
    // The same norbornane with atom parities.
    std::string norbornane = "norbornane\n  test\n\n  9 10  0  0  0  0  0  0  0  0999 V2000\n";
    // Element and stereo parity of the nine atoms, read below as el[0] and el[2]: "C 2" is a
    // carbon of parity 2. The number of entries must agree with the 9 in the counts line, as the
    // ten bonds must with the 10.
    for (const char *el : {"C 2", "H 0", "C 0", "C 0", "C 2", "H 0", "C 0", "C 0", "C 0"}) {
        char line[96];
        std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %c   0  0  %c  0  0  0  0  0  0  0  0  0\n", el[0],
                      el[2]);
        norbornane += line;
    }
    norbornane += "  1  2  1  0  0  0  0\n  1  9  1  0  0  0  0\n  1  7  1  0  0  0  0\n  1  3  1  0  0  0  0\n"
                  "  3  4  1  0  0  0  0\n  4  5  1  0  0  0  0\n  5  6  1  0  0  0  0\n  5  7  1  0  0  0  0\n"
                  "  5  8  1  0  0  0  0\n  8  9  1  0  0  0  0\nM  END\n$$$$\n";
    const hxtest::result r = hxtest::run("halvex", norbornane);
    EXPECT_THAT(r.msg, HasSubstr("ERROR gen3d(): Unable to build a 3D structure\n   Writing original record from buffer\n"));
    // The whole text must come back byte for byte, header included, so a record written anew from
    // the parsed molecule in a different layout would fail.
    EXPECT_EQ(r.out, norbornane);
}

TEST(Gen3dModes, NoGenerationWritesTheRecordAsItIs)
{
    for (const char *opts : {"halvex -i t=smiles -d no3d", "halvex -i t=smiles -d no3d,rc"}) {
        const hxtest::result r = hxtest::run(opts, "CCO\n");
        const auto recs = hxtest::sdrecords(r.out);
        ASSERT_EQ(recs.size(), 1u) << opts;
        EXPECT_EQ(recs[0].atoms.size(), 3u);
        EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
        // The build lists its fragments in lines ending in "atoms"; their absence shows that no3d
        // holds even when rc asks for conformations.
        EXPECT_THAT(r.msg, Not(HasSubstr(" atoms\n")));
    }
}

TEST(Gen3dModes, MultipleConformationsOfAnAcyclicStructure)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d rc,names", "CCCO propanol\n");
    const auto recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, "propanol_c001");
    // Propanol has bonds that can turn but no ring, and one conformation is expected: the open
    // chain adds none to the count.
    EXPECT_THAT(r.msg, HasSubstr("INFORMATION gen3d(): 0 flexible ring system(s)\n"
                                 "INFORMATION gen3d(): 1 possible conformation(s)\n"
                                 "INFORMATION gen3d(): 1 conformation(s) generated\n"));
    EXPECT_THAT(r.msg, HasSubstr("INFORMATION halvex: Statistics over conformer generation\n     1 : 1    \n"));
}

TEST(Gen3dModes, SeveralFragmentsWithMultipleConformations)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d rc", "CCO.O\n");
    EXPECT_EQ(hxtest::sdrecords(r.out).size(), 1u);
    const std::string line = "ERROR gen3d(): No generation of multiple conformations for multiple fragments\n";
    const size_t at = r.msg.find(line);
    ASSERT_NE(at, std::string::npos);
    // A search from one character further on finds any second copy of the line, although the input
    // has two fragments.
    EXPECT_EQ(r.msg.find(line, at + 1), std::string::npos) << "printed once";
    EXPECT_THAT(r.msg, HasSubstr("   fragment 1:    3 atoms\n   fragment 2:    1 atoms\n"));
    EXPECT_THAT(r.msg, HasSubstr("Statistics over conformer generation\n     1 : 1    \n")) << "one record, one model";
}

TEST(Gen3dModes, HeavyAtomsOnlyWithoutWh)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles", "CCO\nCC.O\n");
    const auto recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].atoms.size(), 3u);
    // Two carbons of the first fragment and the oxygen of the second, all in one record.
    EXPECT_EQ(recs[1].atoms.size(), 3u);
    // A real C-C length shows that coordinates were built although no hydrogens are written.
    EXPECT_NEAR(hxtest::sddist(recs[0], 1, 2), 1.53, 0.05);
}

// Splits SD output after each terminator, which stays with its block: "A$$$$\nB$$$$\n" gives
// "A$$$$\n" and "B$$$$\n". Text after the last terminator is dropped, and output without one gives
// an empty list.
std::vector<std::string> sdblocks(const std::string &sd)
{
    std::vector<std::string> blocks;
    size_t from = 0;
    for (size_t at; (at = sd.find("$$$$\n", from)) != std::string::npos; from = at + 5)
        blocks.push_back(sd.substr(from, at + 5 - from));
    return blocks;
}

// Looks for state carried from one record to the next within a run: each probe is built alone,
// twice in a row and after six other molecules, and its block must be identical each time.
TEST(Gen3dRepeat, RecordOutputDoesNotDependOnEarlierRecords)
{
    const std::vector<std::string> probes = {"CC(C)CC(=O)OCC probe1", "C/C=C/CC#CC(C)(F)Cl probe2", "OCC(N)C(=O)O probe3"};
    const std::string others = "CCCCCCCC\nCC(=O)Nc1ccccc1\nClC(Cl)(Cl)C(F)F\nC=CC=CC=C\nCCCCOC(C)=O\nc1ccccc1\n";
    for (const std::string &p : probes) {
        const std::string alone = hxtest::run(build, p + "\n").out;
        const std::string twice = hxtest::run(build, p + "\n" + p + "\n").out;
        const std::string after = hxtest::run(build, others + p + "\n").out;
        ASSERT_FALSE(alone.empty()) << p;
        const auto b2 = sdblocks(twice);
        const auto ba = sdblocks(after);
        ASSERT_EQ(b2.size(), 2u);
        ASSERT_FALSE(ba.empty());
        EXPECT_EQ(b2[0], alone) << p;
        EXPECT_EQ(b2[1], alone) << p << " after itself";
        // The probe is the last input line, so its block is taken from the end, whatever number of
        // records the others wrote.
        EXPECT_EQ(ba.back(), alone) << p << " after other records";
    }
}

}  // namespace
