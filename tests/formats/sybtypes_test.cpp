// SYBYL atom and bond types of whole molecules, with the typing switches of
// the writers and of the torsion library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/fragments.h"
#include "builder/prepgeom.h"
#include "data/sybtab.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "engine/options.h"
#include "formats/sybtypes.h"
#include "perception/prepare.h"
#include "tests/support/molfrom.h"
#include "tests/support/said.h"

namespace {

using namespace hx;

struct typecase {
    const char *smiles;
    int ar6, noco2, catar, chg, noccat;
    const char *atoms;  // MOL2 names of the heavy atoms in order, blank-separated
    const char *bonds;  // bond type names of the heavy-atom bonds in bond-list order
};

std::string typed(const typecase &c, std::string &bondnames)
{
    tprintf = core::nolog;
    if (hxtest::smilesmol(c.smiles) != 2) return "unread";
    builder::addhkeep();
    perception::perceive(curmol);
    builder::prepgeom();
    formats::sybar6 = c.ar6;
    formats::sybnoco2 = c.noco2;
    formats::sybcatar = c.catar;
    formats::sybchg = c.chg;
    formats::wnoccat = c.noccat;
    std::vector<int> at, bt;
    formats::sybtypes(at, bt);
    std::string names;
    for (int i = 1; i <= curmol->nat; ++i) {
        if (curmol->at(i).sy == 1) continue;
        names += std::string(names.empty() ? "" : " ") + formats::sybtname(i, at[static_cast<size_t>(i)]);
    }
    bondnames.clear();
    for (size_t r = 0; r < bonds.size(); ++r) {
        if (curmol->at(bonds[r].a).sy == 1 || curmol->at(bonds[r].b).sy == 1) continue;
        bondnames += std::string(bondnames.empty() ? "" : " ") + formats::sybbtyp(bt[r]);
    }
    return names;
}

std::ostream &operator<<(std::ostream &os, const typecase &c)
{
    return os << c.smiles;
}

class SybylTypes : public ::testing::TestWithParam<typecase> {};

TEST_P(SybylTypes, AtomsAndBondsOfTheMolecule)
{
    std::string b;
    EXPECT_EQ(typed(GetParam(), b), GetParam().atoms);
    EXPECT_EQ(b, GetParam().bonds);
}

// Writers: six-rings only, C.cat bonds ar, phosphate oxygens O.co2.
// Torsion library: any aromatic ring, no ar bonds at C.cat, no O.co2 at P or S.
INSTANTIATE_TEST_SUITE_P(
    Groups, SybylTypes,
    ::testing::Values(typecase{"c1ccccc1", 1, 0, 1, 0, 0, "C.ar C.ar C.ar C.ar C.ar C.ar", "ar ar ar ar ar ar"},
                      typecase{"c1cc[nH]c1", 1, 0, 1, 0, 0, "C.2 C.2 C.2 N.pl3 C.2", "2 1 2 1 1"},
                      typecase{"c1cc[nH]c1", 0, 1, 0, 0, 0, "C.ar C.ar C.ar N.ar C.ar", "ar ar ar ar ar"},
                      typecase{"CC(=O)[O-]", 1, 0, 1, 0, 0, "C.3 C.2 O.co2 O.co2", "1 ar ar"},
                      typecase{"C[N+](=O)[O-]", 1, 0, 1, 0, 0, "C.3 N.pl3 O.2 O.2", "1 2 2"},
                      typecase{"CC(N)=O", 1, 0, 1, 0, 0, "C.3 C.2 N.am O.2", "1 am 2"},
                      typecase{"CS(=O)(=O)N", 1, 0, 1, 0, 0, "C.3 S.o2 O.2 O.2 N.am", "1 2 2 am"},
                      typecase{"CC(N)=[NH2+]", 1, 0, 0, 0, 0, "C.3 C.cat N.pl3 N.pl3", "1 1 1"},
                      typecase{"CC(N)=[NH2+]", 1, 0, 1, 0, 0, "C.3 C.cat N.pl3 N.pl3", "1 ar ar"},
                      typecase{"CC(N)=[NH2+]", 1, 0, 1, 1, 0, "C.3 C.2 N.pl3 N.pl3", "1 2 1"},
                      typecase{"CC(N)=[NH2+]", 1, 0, 1, 0, 1, "C.3 C.2 N.pl3 N.2", "1 1 2"},
                      typecase{"COP(=O)([O-])[O-]", 1, 0, 1, 0, 0, "C.3 O.3 P.3 O.co2 O.co2 O.co2", "1 1 ar ar ar"},
                      typecase{"COP(=O)([O-])[O-]", 0, 1, 0, 0, 0, "C.3 O.3 P.3 O.2 O.3 O.3", "1 1 2 1 1"},
                      typecase{"C[Fe]C", 1, 0, 1, 0, 0, "C.3 Any C.3", "1 1"},
                      typecase{"[Li+].[Na+].[K+].[Ca+2].[Al+3]", 1, 0, 1, 0, 0, "Li Na K Ca Al", ""},
                      // The oxygens of a charge-separated group keep their single bonds.
                      typecase{"O[P+](C)(C)[O-]", 1, 0, 1, 0, 0, "O.3 P.3 C.3 C.3 O.3", "1 1 1 1"},
                      typecase{"O[S+2]([O-])([O-])O", 1, 0, 1, 0, 0, "O.3 S.o2 O.3 O.3 O.3", "1 1 1 1"}));

// With the 3D test on, a nitrogen close to the plane of its three neighbours
// is planar, one farther away pyramidal.
TEST(SybylTypes3D, NitrogenByItsDistanceFromTheNeighbourPlane)
{
    for (double lift : {0.2, 0.4}) {
        tprintf = core::nolog;
        ASSERT_EQ(hxtest::smilesmol("CN(C)C"), 2);
        perception::perceive(curmol);
        builder::prepgeom();
        xyz.assign(static_cast<size_t>(curmol->nat), vec3{0, 0, 0});
        xyz[0] = {1.4, 0, 0};
        xyz[1] = {0, 0, lift};
        xyz[2] = {-0.7, 1.2, 0};
        xyz[3] = {-0.7, -1.2, 0};
        hxtest::said.clear();
        tprintf = hxtest::keepsaid;
        checkn = 1;
        std::vector<int> at, bt;
        formats::sybtypes(at, bt);
        checkn = 0;
        xyz.clear();
        EXPECT_STREQ(formats::sybtname(2, at[2]), lift < 0.25 ? "N.pl3" : "N.3") << lift;
        EXPECT_EQ(hxtest::said, lift < 0.25 ? "WARNING sybchkn(): setting atom 2 from N.3 to N.pl3 based on 3D\n" : "");
    }
}

TEST(SybylTables, NamesByCodeFindTheFirstRowAndUnknownCodesGiveQuestionMarks)
{
    EXPECT_STREQ(formats::sybtname(1, 8), "O.3");
    EXPECT_STREQ(formats::sybtname(1, 13), "H");
    EXPECT_STREQ(formats::sybtname(1, 99), "??");
    EXPECT_STREQ(formats::sybbtyp(5), "ar");
    EXPECT_STREQ(formats::sybbtyp(7), "??");
    EXPECT_EQ(colgroups[4].flag, colgroups[9].flag);  // MAGENTA and VIOLET
    EXPECT_EQ(colgroups[7].flag & acolor, colgroups[7].flag);
}

}  // namespace
