// The driver by direct calls: perception and set-up, the isomer list, the
// build of one structure with and without the hydrogens kept, and the
// output of stored conformations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/confstore.h"
#include "gen3d/gen3d.h"
#include "builder/ictables.h"
#include "builder/prepgeom.h"
#include "core/ctedit.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "perception/prepare.h"
#include "tests/gen3d/gen3d_support.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;

struct written {
    int flag;
    std::string name;
    std::string grtext;
    double energy;
    size_t rows;
    double x0;
};
std::vector<written> writes;

// Values are copied at the time of the call because putconfs() puts the name, xyz and energy back
// before it returns. A missing row gives x0 = 0.
void capturewrite(int flag)
{
    writes.push_back({flag, curmol->name, grtext[1], energy, xyz.size(), xyz.empty() ? 0.0 : xyz[0][0]});
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is a global and would otherwise still hold the writes of an earlier test.
        writes.clear();
        wrmol = capturewrite;
    }
    void TearDown() override
    {
        builder::freeconf();
        drvopt = drvopt_t{};
        wrmol = nullptr;
    }
};

TEST_F(Driver, PerceiveOfAnotherMoleculeKeepsTheCurrentOne)
{
    ASSERT_TRUE(hxtest::g3mol("CCO", false));
    mol *cur = curmol;
    // Formaldehyde is put together by hand: neighbours and bond orders are entered at both ends,
    // as each atom carries its own list.
    mol *other = core::newmol(2);
    other->nat = 2;
    other->implicih = 1;
    other->at(1).sy = 6;
    other->at(2).sy = 8;
    other->at(1).nb[0] = 2;
    other->at(1).bo[0] = 2;
    other->at(2).nb[0] = 1;
    other->at(2).bo[0] = 2;
    perception::perceive(other);
    EXPECT_EQ(curmol, cur);
    // CCO has two bonds, so a count of one shows that the shared bond list now describes the other
    // molecule, although curmol did not move.
    EXPECT_EQ(nbond, 1);
    EXPECT_EQ(bonds[0].bo, 2);
    EXPECT_EQ(other->at(1).ha, 2) << "formaldehyde carbon";
    EXPECT_EQ(other->at(2).fe, 4);
    // The hand-made molecule never became curmol, so the test has to free it.
    core::freemol(other);
}

TEST_F(Driver, ExplicitHydrogensDeriveChargesFromFreeElectrons)
{
    ASSERT_TRUE(hxtest::g3mol("[O-]C", false));
    // With implicih at 0 hydrogens count only as atoms, which is why the ha of 3 set below has to
    // come out as 0.
    curmol->implicih = 0;
    // The flag asks for the charge to be worked out from fe; the result replaces the -1 given in
    // the SMILES.
    curmol->at(1).alabel |= achgfe;
    curmol->at(1).fe = 4;  // one bond and two lone pairs: 6 - 1 - 4 = +1
    curmol->at(2).ha = 3;
    perception::perceive(curmol);
    EXPECT_EQ(curmol->at(1).ch, 1);
    EXPECT_EQ(curmol->at(2).ha, 0);
    EXPECT_EQ(curmol->at(2).ch, 0) << "charges of unflagged atoms stay";
}

TEST_F(Driver, SetupLabelsAtomsByPositionAndKeepsTheHashes)
{
    ASSERT_TRUE(hxtest::g3mol("OCC(N)C", false));
    // Labels 101 to 105 cannot be mistaken for positions, so the check below proves that they were
    // rewritten.
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).la = 100 + i;
    perception::perceive(curmol);
    builder::prepgeom();
    // Five atoms and an unused slot 0, since atoms count from 1.
    ASSERT_EQ(hashcp.size(), 6u);
    for (int i = 1; i <= curmol->nat; ++i) {
        EXPECT_EQ(curmol->at(i).la, i);
        EXPECT_EQ(hashcp[static_cast<size_t>(i)], curmol->at(i).hash);
    }
    EXPECT_EQ(nbl, 4);
    EXPECT_EQ(geotyp[3], 4);
}

TEST_F(Driver, SetupOfAMoleculeWithoutBonds)
{
    ASSERT_TRUE(hxtest::g3mol("[Na+].[Cl-]"));
    EXPECT_EQ(nbl, 0);
    EXPECT_EQ(nba, 0);
    EXPECT_EQ(nta, 0);
    // Even with no bonds the tables per atom have their full size: two atoms and slot 0.
    EXPECT_EQ(geotyp.size(), 3u);
    EXPECT_EQ(crad.size(), 3u);
    EXPECT_EQ(stertab.size(), 3u);
}

TEST_F(Driver, OneIsomerWithoutStereoisomerGeneration)
{
    ASSERT_TRUE(hxtest::g3mol("CC(O)CC", false));
    mol *cur = curmol;
    // isomers() is called with 0, 1, 2 and so on; it makes that isomer current and returns 0 when
    // the list is used up.
    EXPECT_EQ(gen3d::isomers(0), 1);
    EXPECT_EQ(curmol, cur) << "the record itself";
    EXPECT_EQ(gen3d::isomers(1), 0);
}

TEST_F(Driver, StereoisomerListHoldsAtLeastTheInput)
{
    ASSERT_TRUE(hxtest::g3mol("C[C@H](O)CC", false));
    drvopt.stgon = 1;
    const int nat = curmol->nat;
    // Rows are supplied so that their removal can be seen: isomers() has to drop the 2D
    // coordinates.
    xy = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}};
    EXPECT_EQ(gen3d::isomers(0), 1);
    EXPECT_EQ(curmol->nat, nat);
    EXPECT_EQ(curmol->at(2).st, -1);
    EXPECT_TRUE(xy.empty());
    EXPECT_EQ(modified, 1);
    EXPECT_THAT(hxtest::said, HasSubstr("   1 stereo center(s)\n   2 isomer(s) generated\n"));
    EXPECT_EQ(hxtest::said.find("ERROR"), std::string::npos) << "the set-up is quiet";
    EXPECT_EQ(gen3d::isomers(1), 1) << "the input comes first, then its mirror image";
    EXPECT_EQ(curmol->at(2).st, 1);
    EXPECT_EQ(gen3d::isomers(2), 0);
    // TearDown does not reset modified, so the flag would reach later tests.
    modified = 0;
}

TEST_F(Driver, AcyclicStructureBuildsOneConformation)
{
    ASSERT_TRUE(hxtest::g3mol("CC(C)O", false));
    drvopt.rc = 1;
    // The counter is a global that the fixture does not reset, so it is zeroed to make the 1 below
    // exact.
    gen3d::confstat[1] = 0;
    EXPECT_EQ(gen3d::gen3d(), 1);
    EXPECT_EQ(builder::nconf, 1);
    EXPECT_EQ(builder::confde, (std::vector<double>{0.0}));
    EXPECT_EQ(gen3d::confstat[1], 1u);
    EXPECT_EQ(curmol->nat, 4) << "hydrogens are not kept";
    EXPECT_TRUE(xyz.empty()) << "the conformation is in the store";
    EXPECT_THAT(hxtest::said, HasSubstr("   4 atoms\n"));
    EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION gen3d(): 1 conformation(s) generated\n"));
}

TEST_F(Driver, HydrogensStayWhenWritten)
{
    ASSERT_TRUE(hxtest::g3mol("CC(C)O", false));
    // With nowh at 0 the added hydrogens stay in the molecule: four heavy atoms and eight
    // hydrogens make 12 rows.
    drvopt.nowh = 0;
    EXPECT_EQ(gen3d::gen3d(), 1);
    EXPECT_EQ(curmol->nat, 12);
    EXPECT_EQ(xyz.size(), 12u);
    EXPECT_EQ(gen3d::nhadd, 8);
    EXPECT_EQ(builder::nconf, 0) << "one model, taken out of the store";
    xyz.clear();
}

// Each fragment is built labelled by its own positions; the model joined
// from them is labelled by its positions, as a model of one fragment is.
TEST_F(Driver, FragmentsJoinedWithTheirHydrogensAreLabelledByPosition)
{
    ASSERT_TRUE(hxtest::g3mol("ClCCCl.Cl", false));
    core::blockfrag();
    ASSERT_EQ(curmol->nfrag, 2);
    drvopt.nowh = 0;
    EXPECT_EQ(gen3d::gen3d(), 1);
    // The five heavy atoms gain four hydrogens on the carbons and one on the lone chlorine. Had
    // the labels of the separate builds survived, 1 and 2 would occur twice.
    ASSERT_EQ(curmol->nat, 10);
    for (int i = 1; i <= curmol->nat; ++i) EXPECT_EQ(curmol->at(i).la, i);
    xyz.clear();
}

TEST_F(Driver, WithoutHydrogensTheHeavyAtomRowsRemain)
{
    ASSERT_TRUE(hxtest::g3mol("CC(C)O", false));
    mol *cur = curmol;
    EXPECT_EQ(gen3d::gen3d(), 1);
    EXPECT_EQ(curmol, cur);
    // Without rc the model is left in xyz, not in the store, and the rows of the eight hydrogens
    // are gone.
    EXPECT_EQ(xyz.size(), 4u);
    // With hydrogens there would be 11 bonds.
    EXPECT_EQ(nbond, 3) << "the lists describe the molecule again";
    xyz.clear();
}

TEST_F(Driver, ConformationsAreWrittenWithNamesAndEnergies)
{
    ASSERT_TRUE(hxtest::g3mol("CC", false));
    std::strcpy(curmol->name, "ethane");
    builder::confxyz = {{{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}};
    builder::confde = {0.0, 1.3, 4.0};
    builder::nconf = 3;
    gen3d::putconfs(0, 0, 1);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].flag, 0);
    // The flag separates the first write of a record, 0, from those that follow it.
    EXPECT_EQ(writes[1].flag, 1);
    EXPECT_EQ(writes[0].name, "ethane_c001");
    EXPECT_EQ(writes[2].name, "ethane_c003");
    EXPECT_EQ(writes[1].grtext, "DeltaE 1.3");
    EXPECT_DOUBLE_EQ(writes[2].energy, 4.0);
    EXPECT_DOUBLE_EQ(writes[2].x0, 3.0);
    // The suffix is put on for the write only; otherwise the next name would grow from
    // ethane_c003.
    EXPECT_STREQ(curmol->name, "ethane");
    EXPECT_TRUE(xyz.empty());
    EXPECT_DOUBLE_EQ(energy, 0.0);
    EXPECT_EQ(builder::nconf, 3) << "the store keeps its blocks";

    writes.clear();
    // With the first two arguments at 1 the order is reversed and even the first write has flag 1,
    // as for a record already begun.
    gen3d::putconfs(1, 1, 1);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].name, "ethane_c003") << "highest energy first, names still by rank";
    EXPECT_EQ(writes[0].grtext, "DeltaE 4.0");
    EXPECT_EQ(writes[0].flag, 1);
    EXPECT_EQ(writes[2].name, "ethane_c001");

    writes.clear();
    // A third argument of 0 leaves out the suffix.
    gen3d::putconfs(0, 0, 0);
    EXPECT_EQ(writes[1].name, "ethane");
}

TEST_F(Driver, LongNamesGetNoSuffix)
{
    ASSERT_TRUE(hxtest::g3mol("CC", false));
    // memset writes no terminator, hence the next line. A suffix like _c001 would bring the name
    // to 1023 characters, and it is left off.
    std::memset(curmol->name, 'a', 1018);
    curmol->name[1018] = '\0';
    builder::confxyz = {{{1, 0, 0}}};
    builder::confde = {0.0};
    builder::nconf = 1;
    gen3d::putconfs(0, 0, 1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].name.size(), 1018u);
}

}  // namespace
