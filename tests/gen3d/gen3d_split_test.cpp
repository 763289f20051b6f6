// Ring-system pieces, fragment copies and their separation, the explicit
// hydrogens of the build and the ring-search increments, by direct calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "builder/fragments.h"
#include "gen3d/ringsystems.h"
#include "builder/splitmol.h"
#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "rings/templates.h"
#include "tests/gen3d/gen3d_support.h"

namespace {

using namespace hx;
using builder::nrsys;
using builder::rsystab;

// The tests cut molecules into ring pieces and fragments, move fragments apart, add hydrogens and
// look up ring-search increments, then compare the results with counts worked out by hand. Each
// molecule is loaded with g3mol() and becomes curmol, which the splitting calls must leave in
// place while they fill global tables with copies. There is no fixture, so a test that leaves
// pieces, fragments, options or coordinate rows behind releases or resets them at its end. Atoms
// count from 1 in the molecules, while the piece table counts from 0.
TEST(Pieces, BiphenylGivesTwoRingsEachWithItsNeighbour)
{
    ASSERT_TRUE(hxtest::g3mol("c1ccccc1-c1ccccc1"));
    builder::splitrs(curmol);
    ASSERT_EQ(nrsys, 2);
    for (const builder::rsys &p : rsystab) {
        EXPECT_EQ(p.small, 1);
        EXPECT_EQ(p.confs, nullptr);
        // Six ring atoms and the atom of the other ring bonded to them.
        ASSERT_EQ(p.part->nat, 7);
        EXPECT_EQ(p.part->implicih, 1);
        int hsum = 0, cut = 0;
        for (int i = 1; i <= 7; ++i) hsum += p.part->at(i).ha;
        // Five CH of the ring; the cut atom of the other ring carries three.
        for (int i = 1; i <= 7; ++i)
            if (p.part->at(i).ha == 3) cut = i;
        // Five from the ring and three on the cut atom, which keeps one single bond and is filled
        // up like a methyl group.
        EXPECT_EQ(hsum, 8);
        EXPECT_NE(cut, 0);
    }
    // Labels stay those of the whole molecule.
    EXPECT_EQ(rsystab[0].part->at(1).la, 1);
    // The second ring is atoms 7 to 12, and its piece begins with the neighbour, atom 6.
    EXPECT_EQ(rsystab[1].part->at(1).la, 6);
    builder::freepieces();
    EXPECT_EQ(nrsys, 0);
    EXPECT_TRUE(rsystab.empty());
}

TEST(Pieces, SpiroAtomJoinsOneSystem)
{
    ASSERT_TRUE(hxtest::g3mol("C1CCC12CCC2"));
    builder::splitrs(curmol);
    ASSERT_EQ(nrsys, 1);
    // Two four-membered rings share one atom: 4 + 4 - 1 = 7. There is no atom outside them to add.
    EXPECT_EQ(rsystab[0].part->nat, 7);
    builder::freepieces();
}

TEST(Pieces, MacrocycleIsABigSystem)
{
    ASSERT_TRUE(hxtest::g3mol("C1CCCCCCCCCCC1C1CC1"));
    builder::splitrs(curmol);
    ASSERT_EQ(nrsys, 2);
    EXPECT_EQ(rsystab[0].small, 0);
    // Twelve ring atoms and the first atom of the three-ring, which is the neighbour here.
    EXPECT_EQ(rsystab[0].part->nat, 13);
    EXPECT_EQ(rsystab[1].small, 1);
    EXPECT_EQ(rsystab[1].part->nat, 4) << "the three-ring and its neighbour";
    builder::freepieces();
}

TEST(Pieces, AcyclicMoleculeHasNone)
{
    ASSERT_TRUE(hxtest::g3mol("CCCC"));
    builder::splitrs(curmol);
    EXPECT_EQ(nrsys, 0);
    // Having no ring system to build counts as success, not as failure.
    EXPECT_EQ(gen3d::buildpieces(), 1);
}

TEST(Pieces, RingAtomChoosesTheSystem)
{
    ASSERT_TRUE(hxtest::g3mol("C1CC1CCC1CCCCC1"));
    // Atoms 1 to 3 form the three-ring, 4 and 5 the chain and 6 to 11 the six-ring, so atom 8
    // picks the second system.
    drvopt.ringatom = 8;
    builder::splitrs(curmol);
    EXPECT_EQ(nrsys, 2);
    EXPECT_EQ(drvopt.rso, 2);
    builder::freepieces();
    drvopt.ringatom = 0;
    // splitrs() stored its choice in the global options; left there, it would reach the tests that
    // follow.
    drvopt.rso = 0;
}

TEST(Pieces, UnbuildableSystemFailsAndTheMoleculeStays)
{
    ASSERT_TRUE(hxtest::g3mol("c1ccccc1CC"));
    // Without ring templates no ring can be built.
    ringconf::freetmpl();
    mol *whole = curmol;
    // A value other than the default makes it visible if the failed build does not put the option
    // back.
    drvopt.rc = 1;
    EXPECT_EQ(gen3d::buildpieces(), 0);
    EXPECT_EQ(curmol, whole);
    EXPECT_EQ(drvopt.rc, 1);
    EXPECT_TRUE(builder::incrtab.empty());
    // The ring piece has seven atoms and seven bonds, so 8 can only come from the whole molecule:
    // six ring bonds and two of the ethyl group.
    EXPECT_EQ(nbond, 8) << "the bond list is the molecule's again";
    EXPECT_EQ(nring, 1);
    // Pieces made before the failure still have to be freed by the caller.
    builder::freepieces();
    drvopt.rc = 0;
}

TEST(Increments, TypicalAtoms)
{
    struct inccase {
        const char *smiles;
        int atom;
        double value;
    };
    // The atom number follows the order in the SMILES. The value depends on the surroundings as
    // well as the element: a carbon with four carbon neighbours and a nitrogen with four both give
    // 12.54.
    for (const inccase c : {inccase{"CC", 1, 1.8}, inccase{"CC(=O)C", 2, 1.672}, inccase{"CC(C)(C)C", 2, 12.54},
                            inccase{"CC(=O)O", 2, 4.18}, inccase{"C=C", 1, 2.717}, inccase{"CC#N", 2, 0.418},
                            inccase{"CO", 2, 1.0}, inccase{"COC", 2, 1.672}, inccase{"CF", 2, 0.418},
                            inccase{"CBr", 2, 1.2}, inccase{"CS(C)(=O)=O", 2, 5.225}, inccase{"C[N+](C)(C)C", 2, 12.54},
                            inccase{"CN(C)C", 2, 4.389}, inccase{"CP(C)C", 2, 3.344}, inccase{"C[Si](C)(C)C", 2, 11.0}}) {
        ASSERT_TRUE(hxtest::g3mol(c.smiles)) << c.smiles;
        EXPECT_DOUBLE_EQ(builder::atincval(c.atom), c.value) << c.smiles;
        builder::atincr();
        // The table holds whole tenths, rounded down: 1.672 becomes 16 and 12.54 becomes 125.
        EXPECT_EQ(builder::incrtab[static_cast<size_t>(c.atom)], static_cast<int>(std::floor(10 * c.value))) << c.smiles;
    }
}

TEST(Fragments, OneMoleculePerFragment)
{
    ASSERT_TRUE(hxtest::g3mol("CCO.O.[Na+]"));
    mol *whole = curmol;
    builder::splitfrags();
    // Entry 0 stands for the whole molecule, so three fragments make four entries.
    ASSERT_EQ(nfragmols, 4);
    EXPECT_EQ(fragmols[0]->nat, 5);
    const int sizes[] = {3, 1, 1};
    for (int k = 1; k <= 3; ++k) {
        const mol *m = fragmols[static_cast<size_t>(k)];
        EXPECT_EQ(m->nat, sizes[k - 1]);
        EXPECT_EQ(m->nfrag, 1);
        EXPECT_EQ(m->ffirst[0], 1);
        EXPECT_EQ(m->flast[0], m->nat);
        EXPECT_EQ(m->implicih, whole->implicih);
        EXPECT_LE(m->room(), m->nat + 1) << "a fragment's copy holds its own atoms only";
    }
    // Labels keep the position in the whole molecule, where the lone oxygen is atom 4.
    EXPECT_EQ(fragmols[2]->at(1).la, 4);
    EXPECT_EQ(fragmols[3]->at(1).sy, 11);
    // The middle carbon has neighbours 1 and 3; the sum does not depend on their order.
    EXPECT_EQ(fragmols[1]->at(2).nb[0] + fragmols[1]->at(2).nb[1], 4) << "neighbours renumbered";
    EXPECT_EQ(curmol, whole);
    builder::freefrags();
    EXPECT_EQ(nfragmols, 0);
}

// The copy of a part is the molecule from which the other atoms were
// deleted: bonds and stereo ligands to them dropped, numbers closed up, the
// fragment bounds shrunk.
TEST(Fragments, PartCopyIsTheMoleculeWithTheOtherAtomsDeleted)
{
    // One character per atom, 1 to keep it. The patterns run from keeping the whole molecule to
    // keeping nothing, with cuts through fragments and stereo centres in between.
    const char *keeps[] = {"111111111111111", "011111111111111", "111000111111111", "101010101010101",
                           "000000011111111", "111111100000000", "110110110110110", "000000000000000"};
    for (const char *k : keeps) {
        ASSERT_TRUE(hxtest::g3mol("C[C@H](N)O.F[C@@H](Cl)Br.C/C=C/C.[Na+]"));
        mol *whole = curmol;
        ASSERT_EQ(whole->nat, 15);
        // Slot 0 is unused, so atom i takes character i - 1 of the pattern. The two arrays are
        // opposites because partcopy() wants the atoms to keep and delmarked() those to delete.
        std::vector<char> keep(16, 0), del(16, 0);
        for (int i = 1; i <= 15; ++i) {
            keep[static_cast<size_t>(i)] = k[i - 1] == '1';
            del[static_cast<size_t>(i)] = k[i - 1] == '1' ? 0 : 1;
        }
        mol *part = builder::partcopy(keep);
        EXPECT_EQ(curmol, whole);
        EXPECT_EQ(whole->nat, 15);
        mol *ref = core::dupmol(whole);
        // delmarked() works on curmol, so the duplicate is made current for the call and the
        // original is put back at once.
        curmol = ref;
        core::delmarked(del, false);
        curmol = whole;
        ASSERT_EQ(part->nat, ref->nat) << k;
        // Comparing the bytes covers all fields of an atom, so a field added to the struct is
        // checked too. When no atom is kept the length is 0 and the comparison holds trivially.
        EXPECT_EQ(std::memcmp(part->atoms.data(), ref->atoms.data(), sizeof(atom) * static_cast<size_t>(ref->nat)), 0) << k;
        EXPECT_EQ(part->nfrag, ref->nfrag) << k;
        EXPECT_EQ(part->ffirst, ref->ffirst) << k;
        EXPECT_EQ(part->flast, ref->flast) << k;
        EXPECT_STREQ(part->name, ref->name);
        EXPECT_EQ(part->implicih, ref->implicih);
        core::freemol(part);
        core::freemol(ref);
    }
}

TEST(Fragments, SeparationStartsEachBoxFiveBeyondThePrevious)
{
    ASSERT_TRUE(hxtest::g3mol("CC.C.O", false));
    // The first fragment spans 0 to 1.5 in x, -1 to 0 in y and 0 to 2 in z. The second starts at
    // 6.5, 5 and 7, whatever its own coordinates were, since its smallest values are moved there.
    xyz = {{0, 0, 0}, {1.5, -1, 2}, {0.5, 0.5, 0.5}, {-3, 7, 1}};
    builder::sepfrags();
    EXPECT_DOUBLE_EQ(xyz[0][0], 0.0);
    EXPECT_DOUBLE_EQ(xyz[1][2], 2.0);
    // Fragment 2 starts at the first fragment's largest values plus 5.
    EXPECT_DOUBLE_EQ(xyz[2][0], 6.5);
    EXPECT_DOUBLE_EQ(xyz[2][1], 5.0);
    EXPECT_DOUBLE_EQ(xyz[2][2], 7.0);
    // Fragment 3 beyond both before it.
    EXPECT_DOUBLE_EQ(xyz[3][0], 11.5);
    EXPECT_DOUBLE_EQ(xyz[3][1], 10.0);
    EXPECT_DOUBLE_EQ(xyz[3][2], 12.0);
    xyz.clear();
}

TEST(ExplicitHydrogens, AddedAsAtomsWithRowsAndTypes)
{
    ASSERT_TRUE(hxtest::g3mol("CO", false));
    // Marks the atom types as set, so the new hydrogens must get theirs as well.
    curmol->intypset = 1;
    xyz = {{1, 2, 3}, {4, 5, 6}};
    xy = {{1, 2}, {3, 4}};
    // Three hydrogens on the carbon and one on the oxygen.
    EXPECT_EQ(builder::addhkeep(), 4);
    ASSERT_EQ(curmol->nat, 6);
    EXPECT_EQ(curmol->implicih, 0);
    ASSERT_EQ(xyz.size(), 6u);
    EXPECT_DOUBLE_EQ(xyz[1][2], 6.0);
    // New atoms get rows of zeros that only keep the table in step with the atoms; the given rows
    // stay in front.
    EXPECT_DOUBLE_EQ(xyz[5][0], 0.0);
    EXPECT_TRUE(xy.empty()) << "3D rows take over";
    for (int i = 3; i <= 6; ++i) {
        const atom &h = curmol->at(i);
        EXPECT_EQ(h.sy, 1);
        EXPECT_TRUE(h.alabel & ahadd);
        EXPECT_EQ(h.intyp, 13);
        EXPECT_STREQ(h.aname, "H");
        EXPECT_EQ(h.inbtyp[0], 1);
    }
    EXPECT_EQ(curmol->nfrag, 1);
    // The fragment has to grow with its hydrogens, or they would lie outside its bounds.
    EXPECT_EQ(curmol->flast[0], 6);
    xyz.clear();
}

// The size test of the build counts the hydrogens before they are made:
// the count is what is then added, and counting changes nothing.
TEST(ExplicitHydrogens, CountedBeforehandAsAdded)
{
    for (const char *smiles : {"CO", "O=C=O", "[CH2]C", "[CH]", "C[N+](C)C", "[O-]c1ccccc1", "c1cc[nH]c1",
                               "[NH4+].[Cl-]", "CS(=O)(=O)O", "P(Cl)Cl", "[B]", "[Fe]", "[FeH2]"}) {
        SCOPED_TRACE(smiles);
        ASSERT_TRUE(hxtest::g3mol(smiles, false));
        // The snapshot is taken before counting, and the count before adding, because addhkeep()
        // changes the molecule.
        const std::vector<atom> before = curmol->atoms;
        const long n = core::addhcount();
        // The sizes must match first, or the byte comparison could read past the end.
        ASSERT_EQ(curmol->atoms.size(), before.size());
        EXPECT_EQ(std::memcmp(curmol->atoms.data(), before.data(), before.size() * sizeof(atom)), 0);
        EXPECT_EQ(n, builder::addhkeep());
    }
}

TEST(ExplicitHydrogens, NothingToAdd)
{
    ASSERT_TRUE(hxtest::g3mol("O=C=O", false));
    // The double bonds use up the valences, so 0 is a proper result and not an error.
    EXPECT_EQ(builder::addhkeep(), 0);
    EXPECT_EQ(curmol->nat, 3);
}

}  // namespace
