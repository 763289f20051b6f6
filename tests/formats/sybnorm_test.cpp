// The normalisation of SYBYL input through the MOL2 reader: charged groups
// and delocalised bonds given by atom types and "ar" bonds come out of the
// engine call as formal charges and bond orders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/formats/syb_support.h"
#include "tests/support/engine_run.h"

namespace {

using hxtest::m2atom;
using hxtest::m2bond;
using ::testing::HasSubstr;
using ::testing::Not;

// One row of the table that the first test runs: a molecule as atoms and bonds for mol2rec, and
// what the engine must make of it. Bonds name atoms by their place in the atoms list, counted from
// 1, so inserting an atom shifts every later number in the bonds and in both expected fields. The
// text in what is printed with a failed check and is what identifies the row.
struct normcase {
    const char *what;
    std::vector<m2atom> atoms;
    std::vector<m2bond> bonds;
    // Compared as text with sdmol::charges(), so it must follow that format: ascending atom
    // numbers, one space between entries, no plus sign, and an empty string for no charges. As
    // uncharged atoms are left out there, a match also proves that no other atom got a charge. The
    // numbers are those of the written record, which may differ from the input: in the sodium
    // methoxide row Na is given as atom 3 but expected as "6:1", after the three hydrogens of the
    // methyl group.
    const char *charges;                          // "atom:charge ..." of the written record
    // Holds just the bonds whose order the case fixes; an empty list leaves the orders unchecked.
    // The two atoms may stand in either order, because sdmol::order() sorts the pair: the pyrrole
    // row gives the bond as 5-1 and checks it as 1-5. A bond absent from the output counts as
    // order 0 and so fails.
    std::vector<std::tuple<int, int, int>> orders;  // bonds a-b with their written order
};

// n hydrogens bonded to atom a, numbered from first on.
std::vector<m2bond> hbonds(int a, int first, int n)
{
    // hbonds(2, 5, 2) gives the single bonds 2-5 and 2-6. The value of first must agree with where
    // withh() put the hydrogens: behind four listed atoms they start at 5.
    std::vector<m2bond> v;
    for (int k = 0; k < n; ++k) v.push_back({a, first + k, "1"});
    return v;
}

std::vector<m2bond> cat(std::vector<m2bond> a, const std::vector<m2bond> &b)
{
    // The first list is taken by value and extended, so calls can be nested to join several lists.
    // The bonds keep their sequence, and mol2rec numbers them in that sequence.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<m2atom> withh(std::vector<m2atom> a, int n)
{
    // The hydrogens go behind the listed atoms, so the numbers of those atoms don't change. They
    // are given no coordinates, which makes mol2rec spread them along x by position: the fifth
    // atom of a record lands at x = 6.0. The type "H" is also what withoutnoh() looks for. n has
    // to cover the highest hydrogen number used in the bonds of the row.
    for (int k = 0; k < n; ++k) a.push_back({"H", "H"});
    return a;
}

// Several rows are near twins that differ in the one feature that decides the result, such as a
// C.2 with three single bonds, which is an anion in the five-ring and a cation elsewhere, or a
// lone chlorine with and without hydrogen atoms in the record. When a rule changes, look at both
// rows of such a pair.
std::vector<normcase> normcases()
{
    // The first row, traced: four listed atoms and six hydrogens make atoms 1 to 10, and the
    // nitrogens 2, 3 and 4 hold the hydrogens 5-6, 7-8 and 9-10. Nitrogen 2 gets the double bond,
    // has four bonds with its two hydrogens, and so carries the +1. Where equivalent terminal
    // oxygens share "ar" bonds, the rows expect the double bonds on those listed first: phosphate
    // has P=O on atom 4 and the anions on 5 and 6. Reordering atoms in a row therefore changes its
    // expected values.
    return {
        {"guanidinium: one C=N+, two neutral nitrogens, the carbon neutral",
         withh({{"C1", "C.cat"}, {"N1", "N.pl3"}, {"N2", "N.pl3"}, {"N3", "N.pl3"}}, 6),
         cat({{1, 2, "ar"}, {1, 3, "ar"}, {1, 4, "ar"}},
             cat(hbonds(2, 5, 2), cat(hbonds(3, 7, 2), hbonds(4, 9, 2)))),
         "2:1",
         {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}}},
        {"guanidinium with its double bond given: the charge on that nitrogen",
         withh({{"C1", "C.cat"}, {"N1", "N.pl3"}, {"N2", "N.pl3"}, {"N3", "N.pl3"}}, 6),
         cat({{1, 2, "1"}, {1, 3, "2"}, {1, 4, "1"}}, cat(hbonds(2, 5, 2), cat(hbonds(3, 7, 2), hbonds(4, 9, 2)))),
         "3:1",
         {{1, 2, 1}, {1, 3, 2}, {1, 4, 1}}},
        {"C.cat without N.pl3 neighbours keeps its charge",
         withh({{"C1", "C.cat"}, {"C2", "C.3"}, {"C3", "C.3"}, {"C4", "C.3"}}, 9),
         cat({{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}},
             cat(hbonds(2, 5, 3), cat(hbonds(3, 8, 3), hbonds(4, 11, 3)))),
         "1:1",
         {}},
        {"nitro written N(=O)=O", withh({{"C1", "C.3"}, {"N1", "N.pl3"}, {"O1", "O.2"}, {"O2", "O.2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "2"}, {2, 4, "2"}}, hbonds(1, 5, 3)), "2:1 4:-1", {{2, 3, 2}, {2, 4, 1}}},
        {"nitro written N(=O)O", withh({{"C1", "C.3"}, {"N1", "N.pl3"}, {"O1", "O.2"}, {"O2", "O.3"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "2"}, {2, 4, "1"}}, hbonds(1, 5, 3)), "2:1 4:-1", {{2, 3, 2}, {2, 4, 1}}},
        {"nitrate written N(=O)(=O)O: the two double bonds are its nitro group, the third oxygen an anion",
         {{"N1", "N.pl3"}, {"O1", "O.3"}, {"O2", "O.2"}, {"O3", "O.2"}}, {{1, 2, "1"}, {1, 3, "2"}, {1, 4, "2"}},
         "1:1 2:-1 4:-1", {{1, 2, 1}, {1, 3, 2}, {1, 4, 1}}},
        {"nitro written with two ar bonds", withh({{"C1", "C.3"}, {"N1", "N.pl3"}, {"O1", "O.co2"}, {"O2", "O.co2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}}, hbonds(1, 5, 3)), "2:1 4:-1", {{2, 3, 2}, {2, 4, 1}}},
        {"carboxylate with two ar bonds: one C=O, one O-",
         withh({{"C1", "C.3"}, {"C2", "C.2"}, {"O1", "O.co2"}, {"O2", "O.co2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}}, hbonds(1, 5, 3)), "4:-1", {{2, 3, 2}, {2, 4, 1}}},
        {"phosphate with three ar-bonded terminal oxygens: one P=O, two O-",
         withh({{"C1", "C.3"}, {"O1", "O.3"}, {"P1", "P.3"}, {"O2", "O.co2"}, {"O3", "O.co2"}, {"O4", "O.co2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "1"}, {3, 4, "ar"}, {3, 5, "ar"}, {3, 6, "ar"}}, hbonds(1, 7, 3)), "5:-1 6:-1",
         {{3, 4, 2}, {3, 5, 1}, {3, 6, 1}}},
        {"sulfonate with three single-bonded terminal oxygens: two S=O, one O-",
         withh({{"C1", "C.3"}, {"S1", "S.o2"}, {"O1", "O.2"}, {"O2", "O.2"}, {"O3", "O.2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "1"}, {2, 4, "1"}, {2, 5, "1"}}, hbonds(1, 6, 3)), "5:-1",
         {{2, 3, 2}, {2, 4, 2}, {2, 5, 1}}},
        {"azide: middle N+, terminal N- with four free electrons",
         withh({{"C1", "C.3"}, {"N1", "N.2"}, {"N2", "N.1"}, {"N3", "N.1"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "2"}, {3, 4, "2"}}, hbonds(1, 5, 3)), "3:1 4:-1", {{2, 3, 2}, {3, 4, 2}}},
        {"pyrrole nitrogen stays neutral",
         withh({{"N1", "N.ar"}, {"C1", "C.ar"}, {"C2", "C.ar"}, {"C3", "C.ar"}, {"C4", "C.ar"}}, 5),
         cat({{1, 2, "ar"}, {2, 3, "ar"}, {3, 4, "ar"}, {4, 5, "ar"}, {5, 1, "ar"}},
             {{1, 6, "1"}, {2, 7, "1"}, {3, 8, "1"}, {4, 9, "1"}, {5, 10, "1"}}),
         "",
         {{1, 2, 1}, {1, 5, 1}}},
        {"pyridinium-like aromatic nitrogen with three connections becomes N+",
         withh({{"N1", "N.ar"}, {"C1", "C.ar"}, {"C2", "C.ar"}, {"C3", "C.ar"}, {"C4", "C.ar"}, {"C5", "C.ar"},
                {"C6", "C.3"}},
               8),
         cat({{1, 2, "ar"}, {2, 3, "ar"}, {3, 4, "ar"}, {4, 5, "ar"}, {5, 6, "ar"}, {6, 1, "ar"}, {1, 7, "1"}},
             cat({{2, 8, "1"}, {3, 9, "1"}, {4, 10, "1"}, {5, 11, "1"}, {6, 12, "1"}}, hbonds(7, 13, 3))),
         "1:1",
         {}},
        {"a nitrogen with four single bonds under a neutral type becomes N+ (N-oxide typed N.3)",
         withh({{"N1", "N.3"}, {"C1", "C.3"}, {"C2", "C.3"}, {"C3", "C.3"}, {"O1", "O.co2"}}, 9),
         cat({{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}, {1, 5, "1"}},
             cat(hbonds(2, 6, 3), cat(hbonds(3, 9, 3), hbonds(4, 12, 3)))),
         "1:1 5:-1",
         {}},
        {"the aromatic nitrogen of a pyridone ring (its C=O given) stays neutral",
         withh({{"N1", "N.ar"}, {"C1", "C.ar"}, {"C2", "C.ar"}, {"C3", "C.ar"}, {"C4", "C.ar"}, {"C5", "C.ar"},
                {"O1", "O.2"}, {"C6", "C.3"}},
               7),
         cat({{1, 2, "ar"}, {2, 3, "ar"}, {3, 4, "ar"}, {4, 5, "ar"}, {5, 6, "ar"}, {6, 1, "ar"}, {2, 7, "2"},
              {1, 8, "1"}},
             cat({{3, 9, "1"}, {4, 10, "1"}, {5, 11, "1"}, {6, 12, "1"}}, hbonds(8, 13, 3))),
         "",
         {{2, 7, 2}, {1, 2, 1}, {1, 6, 1}}},
        {"the ring oxygen of a pyrylium (O.2 with two ar bonds) takes a double bond and becomes O+",
         withh({{"O1", "O.2"}, {"C1", "C.ar"}, {"C2", "C.ar"}, {"C3", "C.ar"}, {"C4", "C.ar"}, {"C5", "C.ar"}}, 5),
         cat({{1, 2, "ar"}, {2, 3, "ar"}, {3, 4, "ar"}, {4, 5, "ar"}, {5, 6, "ar"}, {6, 1, "ar"}},
             {{2, 7, "1"}, {3, 8, "1"}, {4, 9, "1"}, {5, 10, "1"}, {6, 11, "1"}}),
         "1:1",
         {{1, 2, 2}, {3, 4, 2}, {5, 6, 2}}},
        {"the ring oxygen of a 4-pyranone (its C=O given) stays neutral",
         withh({{"O1", "O.2"}, {"C1", "C.ar"}, {"C2", "C.ar"}, {"C3", "C.ar"}, {"C4", "C.ar"}, {"C5", "C.ar"},
                {"O2", "O.2"}},
               4),
         cat({{1, 2, "ar"}, {2, 3, "ar"}, {3, 4, "ar"}, {4, 5, "ar"}, {5, 6, "ar"}, {6, 1, "ar"}, {4, 7, "2"}},
             {{2, 8, "1"}, {3, 9, "1"}, {5, 10, "1"}, {6, 11, "1"}}),
         "",
         {{1, 2, 1}, {1, 6, 1}, {2, 3, 2}, {5, 6, 2}}},
        {"a ring sulphur with its Kekule orders (S.3, a single and a double bond) becomes S+",
         withh({{"S1", "S.3"}, {"C1", "C.2"}, {"C2", "C.2"}, {"C3", "C.2"}, {"C4", "C.2"}, {"C5", "C.2"}}, 5),
         cat({{1, 2, "2"}, {2, 3, "1"}, {3, 4, "2"}, {4, 5, "1"}, {5, 6, "2"}, {6, 1, "1"}},
             {{2, 7, "1"}, {3, 8, "1"}, {4, 9, "1"}, {5, 10, "1"}, {6, 11, "1"}}),
         "1:1",
         {{1, 2, 2}}},
        {"an oxonium oxygen with three single bonds becomes O+",
         withh({{"O1", "O.3"}, {"C1", "C.3"}, {"C2", "C.3"}, {"C3", "C.3"}}, 9),
         cat({{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}}, cat(hbonds(2, 5, 3), cat(hbonds(3, 8, 3), hbonds(4, 11, 3)))),
         "1:1",
         {}},
        {"a C.2 with three single bonds in a five-ring with two double bonds is the cyclopentadienide",
         withh({{"C1", "C.2"}, {"C2", "C.2"}, {"C3", "C.2"}, {"C4", "C.2"}, {"C5", "C.2"}}, 5),
         cat({{1, 2, "1"}, {2, 3, "2"}, {3, 4, "1"}, {4, 5, "2"}, {5, 1, "1"}},
             {{1, 6, "1"}, {2, 7, "1"}, {3, 8, "1"}, {4, 9, "1"}, {5, 10, "1"}}),
         "1:-1",
         {{2, 3, 2}, {4, 5, 2}}},
        {"a C.2 with three single bonds elsewhere is the carbocation",
         withh({{"C1", "C.2"}, {"C2", "C.3"}, {"C3", "C.3"}, {"C4", "C.3"}}, 9),
         cat({{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}}, cat(hbonds(2, 5, 3), cat(hbonds(3, 8, 3), hbonds(4, 11, 3)))),
         "1:1",
         {}},
        {"carbonate with its Kekule orders: the C=O stays, the other oxygens are anions",
         {{"C1", "C.2"}, {"O1", "O.3"}, {"O2", "O.3"}, {"O3", "O.2"}},
         {{1, 2, "1"}, {1, 3, "1"}, {1, 4, "2"}}, "2:-1 3:-1", {{1, 2, 1}, {1, 3, 1}, {1, 4, 2}}},
        {"carbonate with three ar-bonded terminal oxygens: one C=O, two O-",
         {{"C1", "C.2"}, {"O1", "O.co2"}, {"O2", "O.co2"}, {"O3", "O.co2"}},
         {{1, 2, "ar"}, {1, 3, "ar"}, {1, 4, "ar"}}, "3:-1 4:-1", {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}}},
        {"sulfate with four ar-bonded terminal oxygens: two S=O, two O-",
         {{"S1", "S.o2"}, {"O1", "O.co2"}, {"O2", "O.co2"}, {"O3", "O.co2"}, {"O4", "O.co2"}},
         {{1, 2, "ar"}, {1, 3, "ar"}, {1, 4, "ar"}, {1, 5, "ar"}}, "4:-1 5:-1",
         {{1, 2, 2}, {1, 3, 2}, {1, 4, 1}, {1, 5, 1}}},
        {"a sulfone with single bonds to terminal O.3: S+2 and two O-",
         withh({{"C1", "C.3"}, {"S1", "S.o2"}, {"O1", "O.3"}, {"O2", "O.3"}, {"C2", "C.3"}}, 6),
         cat({{1, 2, "1"}, {2, 3, "1"}, {2, 4, "1"}, {2, 5, "1"}}, cat(hbonds(1, 6, 3), hbonds(5, 9, 3))),
         "2:2 3:-1 4:-1", {{2, 3, 1}, {2, 4, 1}}},
        {"a lone chlorine beside hydrogen atoms: chloride",
         {{"N1", "N.4"}, {"H1", "H"}, {"H2", "H"}, {"H3", "H"}, {"H4", "H"}, {"CL1", "Cl"}}, hbonds(1, 2, 4),
         "1:1 6:-1", {}},
        {"a lone chlorine in a record that leaves its hydrogens out: hydrogen chloride",
         {{"C1", "C.3"}, {"CL1", "Cl"}}, {}, "", {}},
        {"a lone sodium beside a neutral molecule: no cation, as a lone chlorine is no anion",
         {{"C1", "C.3"}, {"NA1", "Na"}}, {}, "", {}},
        {"a lone sodium beside an anion: the cation",
         withh({{"C1", "C.3"}, {"O1", "O.3"}, {"NA1", "Na"}}, 3), cat({{1, 2, "1"}}, hbonds(1, 4, 3)), "2:-1 6:1", {}},
        {"calcium chloride, no atom taking hydrogens: ions", {{"CA1", "Ca"}, {"CL1", "Cl"}, {"CL2", "Cl"}}, {},
         "1:2 2:-1 3:-1", {}},
        {"terminal single-bonded O.3 becomes an anion", withh({{"C1", "C.3"}, {"O1", "O.3"}}, 3),
         cat({{1, 2, "1"}}, hbonds(1, 3, 3)), "2:-1", {}},
        {"two-connected singly bonded N.pl3 becomes an anion",
         withh({{"C1", "C.3"}, {"N1", "N.pl3"}, {"C2", "C.3"}}, 6),
         cat({{1, 2, "1"}, {2, 3, "1"}}, cat(hbonds(1, 4, 3), hbonds(3, 7, 3))), "2:-1", {}},
        // Terminal aromatic chains: the first terminal atom in atom order
        // keeps a single bond, the other one gets the double bond.
        {"dithiocarboxyl S-C-S with two ar bonds: C-S and C=S",
         withh({{"C1", "C.3"}, {"C2", "C.ar"}, {"S1", "S.2"}, {"S2", "S.2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}}, hbonds(1, 5, 3)), "", {{2, 3, 1}, {2, 4, 2}}},
        {"thiocarboxylate O first: C-O- and C=S", withh({{"C1", "C.3"}, {"C2", "C.ar"}, {"O1", "O.co2"}, {"S1", "S.2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}}, hbonds(1, 5, 3)), "3:-1", {{2, 3, 1}, {2, 4, 2}}},
        {"thiocarboxyl S first: C-S and C=O", withh({{"C1", "C.3"}, {"C2", "C.ar"}, {"S1", "S.2"}, {"O1", "O.co2"}}, 3),
         cat({{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}}, hbonds(1, 5, 3)), "", {{2, 3, 1}, {2, 4, 2}}},
    };
}

// The messages without the warning that a record without hydrogen atoms
// (carbonate) had charges estimated as if it gave every hydrogen.
std::string withoutnoh(std::string msg, const std::vector<m2atom> &atoms)
{
    // A record with at least one hydrogen atom keeps its messages whole, so that this warning, if
    // it appeared there, would still fail the test. The type decides, not the atom name.
    for (const m2atom &a : atoms)
        if (std::string(a.type) == "H") return msg;
    const size_t p = msg.find("WARNING rsyb2(): No hydrogen atoms in the record");
    // Cuts from the start of the warning up to its line end and leaves the newline, so other rsyb2
    // warnings stay in the text and are still caught. If no newline follows, the length becomes
    // huge and erase() stops at the end of the string.
    if (p != std::string::npos) msg.erase(p, msg.find('\n', p) - p);
    return msg;
}

TEST(SybylNormalisation, ChargedGroupsAndDelocalisedBondsGetChargesAndOrders)
{
    // The engine runs once per row. Failed EXPECT checks let the loop go on to the next row, while
    // the ASSERT on the record count ends the whole test.
    for (const normcase &c : normcases()) {
        // The charge column is 0.0000 for all atoms, as no row sets q, so the expected formal
        // charges can't come from there: they have to follow from types, bonds and the rest of the
        // record.
        const std::string in = hxtest::mol2rec("case", c.atoms, c.bonds);
        const hxtest::result r = hxtest::run("halvex -i t=mol2 -d no3d", in);
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        // Guards the out[0] below. sdmols() drops a record that lacks its closing $$$$ line or has
        // fewer than four lines, so cut-off output shows up here as a count of 0, with the
        // engine's messages printed.
        ASSERT_EQ(out.size(), 1u) << c.what << "\n" << r.msg;
        EXPECT_EQ(out[0].charges(), c.charges) << c.what;
        for (const auto &[a, b, o] : c.orders) EXPECT_EQ(out[0].order(a, b), o) << c.what << ": bond " << a << "-" << b;
        EXPECT_THAT(r.msg, Not(HasSubstr("ERROR"))) << c.what;
        // Only this check uses the filtered messages; the ERROR and sybplaus checks look at the
        // full text.
        EXPECT_THAT(withoutnoh(r.msg, c.atoms), Not(HasSubstr("WARNING rsyb2"))) << c.what;
        EXPECT_THAT(r.msg, Not(HasSubstr("WARNING sybplaus"))) << c.what;
    }
}

TEST(SybylNormalisation, AHydrogenWithTwoConnectionsGetsAWarningPerHydrogenType)
{
    // Atom 2 is the bridging hydrogen, bonded to both carbons (atoms 1 and 3). Carbon 1 has four
    // connections (2, 4, 5, 6) and carbon 3 has three (2, 7, 8), so the hydrogen is the one atom
    // with too many.
    const std::string in = hxtest::mol2rec("bridge", {{"C1", "C.3"}, {"H1", "H"}, {"C2", "C.3"}, {"H2", "H"},
                                                      {"H3", "H"}, {"H4", "H"}, {"H5", "H"}, {"H6", "H"}},
                                           {{1, 2, "1"}, {2, 3, "1"}, {1, 4, "1"}, {1, 5, "1"}, {1, 6, "1"},
                                            {3, 7, "1"}, {3, 8, "1"}});
    const hxtest::result r = hxtest::run("halvex -i t=mol2 -d no3d", in);
    // The input uses just the type H, yet a warning is expected for all three hydrogen types. The
    // text " at atom" right after the type keeps H from matching the H.spc line, and the closing
    // newline keeps atom 2 from matching a number such as 21.
    for (const char *t : {"H", "H.spc", "H.t3p"})
        EXPECT_THAT(r.msg, HasSubstr("\nWARNING sybplaus(): Probably wrong SYBYL type " + std::string(t) +
                                     " at atom 2\n"));
    // The reader's own summary warning is expected on top of the three lines per type. The first
    // test demands that neither kind appears for its rows.
    EXPECT_THAT(r.msg, HasSubstr("WARNING rsyb2(): Improper atom and bond types\n"));
    // The carbons keep within their four connections.
    EXPECT_THAT(r.msg, Not(HasSubstr("at atom 1\n")));
}

}  // namespace
