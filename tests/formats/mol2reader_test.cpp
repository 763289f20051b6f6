// The MOL2 reader through the engine call and directly: records written by
// Open Babel, dummy and unknown atom types, partial charges, atom sets,
// rotatable bonds, record markers and malformed records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/mol.h"
#include "core/proplist.h"
#include "formats/formats.h"
#include "formats/provline.h"
#include "tests/formats/mdl_support.h"
#include "tests/formats/syb_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/pyscript.h"

namespace {

using hxtest::m2atom;
using hxtest::m2bond;
using hxtest::mol2rec;
using ::testing::HasSubstr;
using ::testing::Not;

// The command names no output type, and the tests parse what comes out with sdmols as SD records.
// Tests that need reader switches such as csdmol2, xelement or dummies spell out their own command
// instead of changing this one.
const char *const tomdl = "halvex -i t=mol2 -d no3d";

// The charged atoms of a record as element and sign, in atom order.
std::string chargedatoms(const hxtest::sdmol &m)
{
    std::string s;
    // Entry 0 of the arrays is no atom, so counting starts at 1 and the index is the atom number.
    for (size_t i = 1; i < m.chg.size(); ++i) {
        if (m.chg[i] == 0) continue;
        if (!s.empty()) s += " ";
        s += m.sym[i] + (m.chg[i] > 0 ? "+" : "-");
        // The amount follows the sign only beyond one unit: a charge of 2 on sulphur gives "S+2",
        // while -1 on oxygen gives "O-". The strings expected by the tests follow this form.
        if (m.chg[i] > 1 || m.chg[i] < -1) s += std::to_string(m.chg[i] > 0 ? m.chg[i] : -m.chg[i]);
    }
    return s;
}

// Ethanol, with hydrogens.
std::string ethanol(const std::string &name, const std::string &tail = "")
{
    return mol2rec(name,
                   {{"C1", "C.3"}, {"C2", "C.3"}, {"O1", "O.3"}, {"H1", "H"}, {"H2", "H"}, {"H3", "H"}, {"H4", "H"},
                    {"H5", "H"}, {"H6", "H"}},
                   {{1, 2, "1"}, {2, 3, "1"}, {1, 4, "1"}, {1, 5, "1"}, {1, 6, "1"}, {2, 7, "1"}, {2, 8, "1"},
                    {3, 9, "1"}},
                   tail);
}

TEST(Mol2Reader, OpenBabelRecordsGetTheirFormalCharges)
{
    const std::string in = hxtest::fixture("formats/fixtures/obabel_sample.mol2");
    ASSERT_FALSE(in.empty());
    const hxtest::result r = hxtest::run(tomdl, in);
    EXPECT_THAT(r.msg, HasSubstr("\n12 record(s) read, 12 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    // The loop below indexes the table of 12 expected strings with k, so any other number of
    // records has to end the test here.
    ASSERT_EQ(out.size(), 12u);
    // The record names are the SMILES that the records were made from.
    const char *const want[] = {"",    "",      "N+ O-", "O-", "N+",    "N+",
                                "N+",  "O- O-", "O-",    "N+ N-", "O-", "N+"};
    // An empty string means that no atom of the record carries a charge, as for the first two
    // records. Otherwise the charged atoms must come in atom order, so "N+ O-" would not match a
    // record with the oxygen first.
    for (size_t k = 0; k < out.size(); ++k) EXPECT_EQ(chargedatoms(out[k]), want[k]) << out[k].name;
    // The amide keeps its C=O, the nitro group and the carboxylate one
    // double bond to oxygen each.
    EXPECT_EQ(out[0].order(2, 3), 2);
    EXPECT_EQ(out[0].order(2, 4), 1);
}

// Runs mol2_rdkit_check.py on an SD text whose record names are SMILES:
// its exit code, and its report in report.
int rdkitcheck(const std::string &sd, std::string &report)
{
    // mkdtemp writes the directory name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/hxmol2XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return -1;
    const std::string path = std::string(tmpl) + "/out.sdf";
    // The status stays at -1 when the file cannot be opened, so the script's absence from the run
    // shows as a failure where the callers expect 0.
    int status = -1;
    if (FILE *f = std::fopen(path.c_str(), "w")) {
        std::fputs(sd.c_str(), f);
        std::fclose(f);
        status = hxtest::runscript("tests/formats/mol2_rdkit_check.py", path, report);
    }
    // The file has to go first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(tmpl);
    return status;
}

TEST(Mol2Reader, RdkitReadsTheOpenBabelRecordsAsTheirSmiles)
{
    HXTEST_PEERS("RDKit reads the SD records converted from Open Babel's MOL2 as their SMILES", ::hxtest::peer::rdkit);
    const hxtest::result r = hxtest::run(tomdl, hxtest::fixture("formats/fixtures/obabel_sample.mol2"));
    std::string report;
    EXPECT_EQ(rdkitcheck(r.out, report), 0) << report;
}

// Rings whose charges the SYBYL types leave to the reader, written by the
// engine: the oxygen of a pyrylium and the sulphur of a thiopyrylium or
// methylene blue (O.3 and S.3, with ar bonds or with their Kekule orders),
// oxonium and sulfonium atoms, the cyclopentadienide carbon (C.2); beside
// them charged and neutral rings that read back already.
const char *const roundtrips[] = {
    "c1cc[o+]cc1", "c1ccc2[o+]cc(-c3ccccc3)cc2c1", "Cc1cc(C)[o+]c(C)c1", "c1ccc2c(c1)[o+]c1ccccc1c2",
    "Cc1[o+]c(C)c(C)c(C)c1", "c1cc[s+]cc1", "CN(C)c1ccc2nc3ccc(cc3[s+]c2c1)N(C)C", "c1ccc2[s+]c3ccccc3nc2c1",
    "C[O+](C)C", "CC=[O+]C", "C[S+]1CCCC1", "c1cc[cH-]c1", "[CH-]1c2ccccc2c2ccccc12", "c1ccc2[cH-]ccc2c1",
    "c1cc[cH+]ccc1", "c1c[cH+]1", "C1=CC=C[CH+]1", "C[n+]1ccccc1", "Cn1cc[n+](C)c1", "[O-][n+]1ccccc1",
    "c1cc[n-]c1", "c1ccc2cccc2cc1", "c1ccncc1", "c1cc[nH]c1", "c1ccoc1", "c1ccsc1", "O=c1ccocc1",
    "O=c1cc(-c2ccccc2)oc2ccccc12", "O=c1ccc2nc3ccc(O)cc3oc-2c1", "c1ccc2oc3ccccc3c2c1",
};

// SMILES lines of the round trips, each named by its SMILES or by its number.
std::string roundtripinput(bool bysmiles)
{
    // The name given here is carried through the conversions and serves two purposes. With
    // bysmiles it is the SMILES itself, against which the RDKit script compares the record;
    // without it, it is a short key such as "r1" for finding the record again. The counter k
    // advances only in the numbered form, so "c1cc[o+]cc1" becomes the line "c1cc[o+]cc1 r1".
    std::string in;
    int k = 0;
    for (const char *s : roundtrips) in += std::string(s) + " " + (bysmiles ? s : "r" + std::to_string(++k)) + "\n";
    return in;
}

// A record up to where its double bonds and the charge of a delocalised
// group lie: the elements in atom order, the bonded pairs, and every atom
// as its element, charge and sum of bond orders.
struct recshape {
    // Compared by position, which ties the atom numbers in pairs to their elements; the multiset
    // below has lost the positions.
    std::vector<std::string> sym;
    std::set<std::pair<int, int>> pairs;
    // Kept without atom numbers, so that equivalent atoms may change places. In a carboxylate one
    // oxygen is {O, -1, 1} and the other {O, 0, 2}; whichever of the two carries the charge, the
    // multiset is the same. A charge that is lost or moves to another element still makes a
    // difference.
    std::multiset<std::tuple<std::string, int, int>> atoms;
    bool operator==(const recshape &o) const { return sym == o.sym && pairs == o.pairs && atoms == o.atoms; }
};

// The order of a bond is added to the valence of both its ends, so a carbon with one double and
// two single bonds comes to 4. The orders themselves are left out of pairs, which lets a ring with
// its double bonds shifted by one place compare equal.
recshape shapeof(const hxtest::sdmol &m)
{
    recshape s;
    s.sym = m.sym;
    std::map<int, int> valence;
    for (const auto &[ab, o] : m.bo) {
        s.pairs.insert(ab);
        valence[ab.first] += o;
        valence[ab.second] += o;
    }
    // An atom without bonds has no entry in valence yet; the index operator creates one with 0, so
    // a lone ion is included with a sum of 0.
    for (size_t i = 1; i < m.sym.size(); ++i) s.atoms.insert({m.sym[i], m.chg[i], valence[static_cast<int>(i)]});
    return s;
}

// The reference is the SD output made directly from the SMILES. The same input is also written as
// MOL2 and as MOL, read back, and compared with that reference by shape, so the test covers the
// writer and the reader together: a charge that the written atom types do not express has to be
// recovered by the reader.
TEST(Mol2Reader, RecordsTheEngineWritesReadBackAsTheMoleculesTheyWere)
{
    const std::string in = roundtripinput(false);
    const std::vector<hxtest::sdmol> want = hxtest::sdmols(hxtest::run("halvex -i t=smiles -d wh", in).out);
    // Ensures that the reference is complete before its records are matched with roundtrips by
    // index. The count of 30 is also written out in the messages expected here and in the RDKit
    // test below, so an entry added to roundtrips needs those texts changed too.
    ASSERT_EQ(want.size(), std::size(roundtrips));
    for (const char *fmt : {"mol2", "mol"}) {
        SCOPED_TRACE(fmt);
        const std::string written = hxtest::run(std::string("halvex -i t=smiles -d wh -o t=") + fmt, in).out;
        const hxtest::result back = hxtest::run(std::string("halvex -d no3d -i t=") + fmt, written);
        EXPECT_THAT(back.msg, HasSubstr("\n30 record(s) read, 30 converted\n"));
        EXPECT_THAT(back.msg, Not(HasSubstr("ERROR")));
        const std::vector<hxtest::sdmol> got = hxtest::sdmols(back.out);
        // The records are matched by name and not by position, so one lost record is reported as
        // itself and does not shift the comparison of those after it. The pointers refer into got,
        // which has to stay unchanged while the map is in use.
        std::map<std::string, const hxtest::sdmol *> byname;
        for (const hxtest::sdmol &m : got) byname[m.name] = &m;
        for (size_t k = 0; k < want.size(); ++k) {
            const auto f = byname.find(want[k].name);
            // A missing record is noted and skipped, because the comparison below would otherwise
            // dereference the end iterator; the remaining molecules are still checked.
            if (f == byname.end()) {
                ADD_FAILURE() << roundtrips[k] << ": not read back";
                continue;
            }
            EXPECT_TRUE(shapeof(*f->second) == shapeof(want[k]))
                << roundtrips[k] << ": read back with the charges " << f->second->charges() << " for "
                << want[k].charges();
        }
    }
}

// The records are named by their SMILES here, and the names pass through the MOL2 text and the SD
// text to the script. The reference is thus independent of the engine's own SD output, which the
// shape comparison above relies on.
TEST(Mol2Reader, RdkitReadsTheRecordsTheEngineWroteAndReadBackAsTheirSmiles)
{
    HXTEST_PEERS("RDKit reads the SD records that the MOL2 reader made of the engine's MOL2 records as the SMILES they were written from", ::hxtest::peer::rdkit);
    const std::string written = hxtest::run("halvex -i t=smiles -d wh -o t=mol2", roundtripinput(true)).out;
    const hxtest::result back = hxtest::run(tomdl, written);
    std::string report;
    EXPECT_EQ(rdkitcheck(back.out, report), 0) << report;
    // The exit code is checked together with the number of records compared, so a record lost on
    // the way to the script shows up even if those left agree.
    EXPECT_THAT(report, HasSubstr("30 record(s), 0 differ")) << report;
}

TEST(Mol2Reader, FormalChargesOfUnityAtomAttrHold)
{
    // Open Babel writes charge-separated groups and ions with their charges
    // in UNITY_ATOM_ATTR (before the bonds); the atom types alone give other
    // charges or none.
    const std::string in = hxtest::fixture("formats/fixtures/obabel_charges.mol2");
    ASSERT_FALSE(in.empty());
    const hxtest::result r = hxtest::run(tomdl, in);
    EXPECT_THAT(r.msg, HasSubstr("\n8 record(s) read, 8 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 8u);
    const struct {
        const char *name;
        // Hydrogens count as well. For the first record these are one carbon, one sulphur, three
        // oxygens and three hydrogens, 8 in all; a hydrogen added to a charged atom would raise
        // the number.
        size_t atoms;
        const char *charges;  // the ions stand after the atoms of the first fragment
    } want[] = {
        {"C[S+2]([O-])([O-])[O-]", 8, "2:2 3:-1 4:-1 5:-1"},
        {"CO[P+]([O-])([O-])[O-]", 9, "3:1 4:-1 5:-1 6:-1"},
        {"C[S+2]([O-])([O-])c1ccccc1", 18, "2:2 3:-1 4:-1"},
        {"C[S+2]([O-])([O-])[N-]c1ccccn1", 18, "2:2 3:-1 4:-1 5:-1"},
        {"CC(=O)[O-].[Na+]", 8, "4:-1 8:1"},
        {"C[NH3+].[Cl-]", 9, "2:1 9:-1"},
        {"c1nn[n-]n1.[K+]", 7, "4:-1 7:1"},
        {"NC(=[NH2+])N", 10, "3:1"},
    };
    for (size_t k = 0; k < out.size(); ++k) {
        const hxtest::sdmol &m = out[k];
        EXPECT_EQ(m.name, want[k].name);
        EXPECT_EQ(m.charges(), want[k].charges) << m.name;
        // Hydrogens follow from the stated charges: none is added to an ion,
        // to the S+2 or to the ring anion.
        EXPECT_EQ(m.sym.size() - 1, want[k].atoms) << m.name;
    }
    // The charge-separated groups keep their single bonds.
    for (int o : {3, 4, 5}) EXPECT_EQ(out[0].order(2, o), 1);
    // Acetate: atom 4 carries the stated -1 and keeps a single bond, so the double bond has to go
    // to atom 3.
    EXPECT_EQ(out[4].order(2, 3), 2);
    EXPECT_EQ(out[4].order(2, 4), 1);
}

// Each group is read from its types alone and then with stated charges, so the pairs of cases show
// what a statement changes. For the acetate the types put -1 on atom 4 and the double bond on 2-3;
// with -1 stated for atom 3 the two oxygens change roles. The expected result holds both the
// charges and the double bonds, since one without the other would leave a wrong valence unseen.
TEST(Mol2Reader, StatedChargesDecideTheGroupsOfTheNormalisation)
{
    // Groups written with SYBYL types and ar bonds, as other writers give
    // them: the stated charge keeps its atom, and the group's double bond
    // and other charges are placed around it.
    const std::string acetate = mol2rec("a", {{"C1", "C.3"}, {"C2", "C.2"}, {"O1", "O.co2"}, {"O2", "O.co2"}},
                                        {{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}});
    const std::string guan = mol2rec("g", {{"C1", "C.cat"}, {"N1", "N.pl3"}, {"N2", "N.pl3"}, {"N3", "N.pl3"}},
                                     {{1, 2, "ar"}, {1, 3, "ar"}, {1, 4, "ar"}});
    const std::string sulfonate = mol2rec(
        "s", {{"C1", "C.3"}, {"S1", "S.3"}, {"O1", "O.co2"}, {"O2", "O.co2"}, {"O3", "O.co2"}},
        {{1, 2, "1"}, {2, 3, "1"}, {2, 4, "1"}, {2, 5, "1"}});
    const std::string phosphate =
        mol2rec("p", {{"C1", "C.3"}, {"O1", "O.3"}, {"P1", "P.3"}, {"O2", "O.co2"}, {"O3", "O.co2"}, {"O4", "O.co2"}},
                {{1, 2, "1"}, {2, 3, "1"}, {3, 4, "ar"}, {3, 5, "ar"}, {3, 6, "ar"}});
    const std::string nitro = mol2rec("n", {{"C1", "C.3"}, {"N1", "N.pl3"}, {"O1", "O.2"}, {"O2", "O.2"}},
                                      {{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}});
    const std::string thio = mol2rec("t", {{"C1", "C.3"}, {"C2", "C.ar"}, {"O1", "O.co2"}, {"S1", "S.2"}},
                                     {{1, 2, "1"}, {2, 3, "ar"}, {2, 4, "ar"}});
    // A statement takes two lines, the atom id with the number of its attributes and then the
    // attribute itself: {3, -1} becomes "3 1" and "charge -1". The block goes behind a complete
    // record, where its ids refer to the atoms just read.
    const auto attrs = [](std::initializer_list<std::pair<int, int>> l) {
        std::string t = "@<TRIPOS>UNITY_ATOM_ATTR\n";
        for (const auto &[a, c] : l) t += std::to_string(a) + " 1\ncharge " + std::to_string(c) + "\n";
        return t;
    };
    // A stated charge of 0 is a statement too. The nitro group by its types has the minus on atom
    // 4 and the double bond on 2-3. Stating 0 for atom 3 agrees with that and changes nothing;
    // stating 0 for atom 4 moves the minus to atom 3 and the double bond to 2-4.
    const struct {
        std::string in;
        const char *charges;
        std::vector<std::pair<int, int>> doubles;  // bonds of order 2
    } cases[] = {
        {acetate, "4:-1", {{2, 3}}},  // without a statement: as the types give it
        {acetate + attrs({{3, -1}}), "3:-1", {{2, 4}}},
        {guan, "2:1", {{1, 2}}},
        {guan + attrs({{4, 1}}), "4:1", {{1, 4}}},
        {guan + attrs({{1, 1}}), "1:1", {}},
        {sulfonate, "5:-1", {{2, 3}, {2, 4}}},
        {sulfonate + attrs({{3, -1}}), "3:-1", {{2, 4}, {2, 5}}},
        {sulfonate + attrs({{2, 2}, {3, -1}, {4, -1}, {5, -1}}), "2:2 3:-1 4:-1 5:-1", {}},
        {phosphate, "5:-1 6:-1", {{3, 4}}},
        {phosphate + attrs({{4, -1}, {5, -1}}), "4:-1 5:-1", {{3, 6}}},
        {nitro, "2:1 4:-1", {{2, 3}}},
        {nitro + attrs({{3, 0}}), "2:1 4:-1", {{2, 3}}},
        {nitro + attrs({{4, 0}}), "2:1 3:-1", {{2, 4}}},
        // A terminal chain: the end whose charge is stated keeps the single bond.
        {thio, "3:-1", {{2, 4}}},
        {thio + attrs({{4, -1}}), "4:-1", {{2, 3}}},
    };
    for (const auto &c : cases) {
        const hxtest::result r = hxtest::run(tomdl, c.in);
        EXPECT_THAT(r.msg, Not(HasSubstr("ERROR"))) << c.in;
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        ASSERT_EQ(out.size(), 1u) << c.in << r.msg;
        EXPECT_EQ(out[0].charges(), c.charges) << c.in;
        std::vector<std::pair<int, int>> dbl;
        // The pairs are gathered in the order in which bo holds them and compared as a list, so
        // the expected doubles have to be written in that order as well, lower atom numbers first.
        for (const auto &[ab, o] : out[0].bo)
            if (o == 2) dbl.push_back(ab);
        EXPECT_EQ(dbl, c.doubles) << c.in;
    }
}

TEST(Mol2Reader, MalformedAtomAttributesAreReportedAndLeftOut)
{
    // Water and a nitrogen, which the stated charge makes ammonium (a lone
    // metal or halogen is an ion without it); the tail starts in line 15.
    const std::string rec = mol2rec("w", {{"O1", "O.3"}, {"H1", "H"}, {"H2", "H"}, {"N1", "N.3"}},
                                    {{1, 2, "1"}, {1, 3, "1"}});
    const std::string head = "@<TRIPOS>UNITY_ATOM_ATTR\n", ammonium = "4 1\ncharge 1\n";
    // Puts the attribute block in front of the atoms, where its ids cannot be resolved yet. The
    // statement is then lost, and the nitrogen stays without a charge.
    std::string early = rec;
    early.insert(early.find("@<TRIPOS>ATOM"), head + ammonium);
    // Gives the ATOM lines the ids 10, 20, 30 and 40, so that id and position differ. An attribute
    // for "40" must then reach the fourth atom, and "4" must be unknown although there is a fourth
    // atom.
    std::string ids = rec;
    for (const char *a : {"      1 O1", "      2 H1", "      3 H2", "      4 N1"}) {
        const size_t p = ids.find(a);
        // Character 6 of the search text is the id digit, so "4" gives 40. The seven characters
        // replaced end with that digit; the atom name after them stays.
        ids.replace(p, 7, "     " + std::to_string(10 * (a[6] - '0')) + " ");
    }
    const struct {
        std::string in;
        const char *message;  // "" none
        const char *charges;
    } cases[] = {
        {rec + head + ammonium, "", "4:1"},
        {rec + head + "1 1\ncharge -1.5\n" + ammonium, "ERROR rsyb2(): Error parsing atom attributes in line 16\n", "4:1"},
        {rec + head + "1 1\ncharge 99\n" + ammonium, "ERROR rsyb2(): Error parsing atom attributes in line 16\n", "4:1"},
        {rec + head + "1 1\ncharge\n" + ammonium, "ERROR rsyb2(): Error parsing atom attributes in line 16\n", "4:1"},
        {rec + head + "1 1\ncharge +-1\n" + ammonium, "ERROR rsyb2(): Error parsing atom attributes in line 16\n", "4:1"},
        {rec + head + "4 1\ncharge +1\n", "", "4:1"},
        // One message for a block whose head is lost; reading goes on at the next head.
        {rec + head + "x 1\ncharge -1\n" + ammonium, "ERROR rsyb2(): Error parsing atom attributes in line 16\n", "4:1"},
        {rec + head + "1 -1\n" + ammonium, "ERROR rsyb2(): Error parsing atom attributes in line 16\n", "4:1"},
        {rec + head + "12 1\ncharge -1\n" + ammonium, "ERROR rsyb2(): Atom attributes of unknown atom 12 in line 16\n",
         "4:1"},
        {rec + head + ammonium + "1 2\ncharge -1\n@<TRIPOS>SUBSTRUCTURE\n",
         "ERROR rsyb2(): Error parsing atom attributes in line 18\n", "4:1"},
        {rec + head + ammonium + "1 3\ncharge -1\n", "ERROR rsyb2(): Error parsing atom attributes in line 18\n", "4:1"},
        {rec + head + "4 1\n# a comment\ncharge 1\n", "ERROR rsyb2(): Error parsing atom attributes in line 16\n", ""},
        // Other attributes are passed over; the name is case-blind.
        {rec + head + "4 2\ncolor 3\nCHARGE 1\n", "", "4:1"},
        {rec + "@<TRIPOS>UNITY_ATOM_ATTR_X\n" + ammonium, "", ""},
        {rec + "# @<TRIPOS>UNITY_ATOM_ATTR\n" + ammonium, "", ""},
        {early, "ERROR rsyb2(): Can't read atom attributes before atoms\n", ""},
        // Ids are the atom ids of the ATOM record.
        {ids + head + "40 1\ncharge 1\n", "", "4:1"},
        {ids + head + "4 1\ncharge 1\n", "ERROR rsyb2(): Atom attributes of unknown atom 4 in line 16\n", ""},
    };
    for (const auto &c : cases) {
        // The next record states nothing and reads as without the record.
        const hxtest::result r = hxtest::run(tomdl, c.in + rec);
        // An empty message requires that no ERROR appears at all, which is stricter than leaving
        // the message unchecked.
        if (c.message[0] != '\0')
            EXPECT_THAT(r.msg, HasSubstr(c.message)) << c.in;
        else
            EXPECT_THAT(r.msg, Not(HasSubstr("ERROR"))) << c.in;
        EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n")) << c.in;
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        ASSERT_EQ(out.size(), 2u) << c.in << r.msg;
        EXPECT_EQ(out[0].charges(), c.charges) << c.in;
        EXPECT_EQ(out[1].charges(), "") << c.in;
    }
    // Only the molecule the record belongs to takes its charges.
    const hxtest::result two = hxtest::run(tomdl, rec + head + ammonium + rec + head + "1 1\ncharge -1\n");
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(two.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].charges(), "4:1");
    EXPECT_EQ(out[1].charges(), "1:-1");
}

TEST(Mol2Reader, DummyAtomTypesAndUnknownTypes)
{
    const auto rec = [](const char *name, const char *type) {
        return mol2rec("x", {{"C1", "C.3"}, {name, type}, {"H1", "H"}, {"H2", "H"}, {"H3", "H"}},
                       {{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}, {1, 5, "1"}});
    };
    // By default a dummy stays a dummy and its record is discarded.
    hxtest::result r = hxtest::run(tomdl, rec("Cl1", "Du"));
    EXPECT_THAT(r.msg, HasSubstr("WARNING rsyb2(): Discarding record due to dummy atoms/bonds\n"));
    // A discarded record counts as read but not as converted, the same as one that fails with an
    // error.
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
    // With dummies allowed the record is read, the atom without an element.
    r = hxtest::run("halvex -i t=mol2,dummies -d no3d", rec("Cl1", "Du"));
    EXPECT_THAT(r.msg, Not(HasSubstr("Discarding record")));
    // With extra elements the atom name gives the element.
    r = hxtest::run("halvex -i t=mol2,xelement -d no3d", rec("Cl1", "Du"));
    EXPECT_THAT(r.msg, HasSubstr("WARNING rsyb2(): Dummy atom in line 9 interpreted as Cl from atom name\n"));
    std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sym[2], "Cl");
    // A type name that is an element symbol.
    r = hxtest::run("halvex -i t=mol2,xelement -d no3d", rec("FE1", "Fe"));
    EXPECT_THAT(r.msg, HasSubstr("WARNING rsyb2(): Unknown atom type in line 9 (Fe) interpreted as element symbol\n"));
    out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sym[2], "Fe");
    r = hxtest::run(tomdl, rec("FE1", "Fe"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb2(): Unknown atom type in line 9: Fe\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
    r = hxtest::run("halvex -i t=mol2,xelement -d no3d", rec("X1", "Xx"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb2(): Unknown atom type in line 9: Xx\n"));
}

// Direct calls of the reader on a text: the results of every call until
// the end of the input.
std::vector<int> readall(const std::string &text, std::string *msg = nullptr)
{
    // The reader works on global state, so the molecule and the property list of the last record
    // can be inspected after this function returns: the final call, which returns 0 at the end of
    // the input, leaves them in place.
    hxtest::direct d(text);
    std::vector<int> res;
    // A record that was read gives 3 in the tests below, and 0 ends the input. The limit of 100
    // results keeps a reader that never reports the end from hanging the test.
    for (int r; (r = hx::formats::rsyb2(1, 0)) != 0 && res.size() < 100;) res.push_back(r);
    // The messages are taken while d still exists, since they are read through it.
    if (msg != nullptr) *msg = d.msg();
    return res;
}

TEST(Mol2Reader, PartialChargesAreKeptUnlessTheRecordHasNone)
{
    EXPECT_EQ(readall(ethanol("e")), std::vector<int>{3});
    ASSERT_FALSE(hx::proplist.empty());
    const hx::propnode &q = hx::proplist.front();
    EXPECT_STREQ(q.pkey, "QSYBYL");
    EXPECT_STREQ(q.punit, "[e]");
    EXPECT_STREQ(q.pdesc, "GASTEIGER");
    // One value per atom of the ethanol record, hydrogens included.
    EXPECT_EQ(q.pcount, 9);
    // The first atom line does hold a partial charge, 0.25, so it is the NO_CHARGES line that
    // decides and not the numbers. As the call before left an entry in proplist, the empty list
    // below also shows that a new record clears what the last one stored.
    const std::string nocharges = mol2rec("n", {{"C1", "C.3", 0, 0, 0, 0.25}, {"H1", "H"}, {"H2", "H"}, {"H3", "H"},
                                                {"H4", "H"}},
                                          {{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}, {1, 5, "1"}}, "", "NO_CHARGES");
    EXPECT_EQ(readall(nocharges), std::vector<int>{3});
    EXPECT_TRUE(hx::proplist.empty());
}

TEST(Mol2Reader, CsdModeTakesFormalChargesFromPartialCharges)
{
    const std::string in = mol2rec("q", {{"N1", "N.3", 0, 0, 0, -0.5}, {"C1", "C.3", 0, 0, 0, 0.5}},
                                   {{1, 2, "1"}});
    const hxtest::result r = hxtest::run("halvex -i t=mol2,csdmol2 -d no3d", in);
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 1u);
    // The same amount with opposite signs is not treated alike: -0.5 on the nitrogen becomes a
    // formal charge of -1, while 0.5 on the carbon leaves it at 0.
    EXPECT_EQ(out[0].chg[1], -1);
    EXPECT_EQ(out[0].chg[2], 0);
}

TEST(Mol2Reader, CsdModeRefusesAPartialChargeNoAtomHas)
{
    // The partial charges are written as text: mol2rec prints numbers only.
    // One that is no number makes the atom line unreadable in any mode.
    const std::pair<const char *, const char *> cases[] = {
        {"5.5e127", "Partial charge out of range in line 9"},
        {"-16.5", "Partial charge out of range in line 9"},
        {"nan", "Error parsing atom in line 9"},
        {"inf", "Error parsing atom in line 9"}};
    for (const auto &[q, message] : cases) {
        std::string bad = mol2rec("bad", {{"N1", "N.3", 0, 0, 0, -0.5}, {"C1", "C.3", 0, 0, 0, 0.25}}, {{1, 2, "1"}});
        bad.replace(bad.find("0.2500"), 6, q);
        const std::string good = mol2rec("good", {{"N1", "N.3", 0, 0, 0, -0.5}, {"C1", "C.3", 0, 0, 0, 0.5}}, {{1, 2, "1"}});
        const hxtest::result r = hxtest::run("halvex -i t=mol2,csdmol2 -d no3d", bad + good);
        EXPECT_THAT(r.msg, HasSubstr(std::string("ERROR rsyb2(): ") + message + "\n")) << q;
        EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 1 converted\n")) << q;
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        ASSERT_EQ(out.size(), 1u) << q;
        EXPECT_EQ(out[0].name, "good");
    }
}

// The calls share one process and the reader's switches must be set anew for each of them. Both
// halves run the same text twice, first with the switches and then without, and expect the plain
// behaviour the second time: the nitrogen uncharged, the dummy record discarded.
TEST(Mol2Reader, TheSwitchesOfOneCallDoNotStayForTheNext)
{
    const std::string in = mol2rec("q", {{"N1", "N.3", 0, 0, 0, -0.5}, {"C1", "C.3", 0, 0, 0, 0.5}},
                                   {{1, 2, "1"}});
    hxtest::run("halvex -i t=mol2,csdmol2,xelement,dummies -d no3d", in);
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(hxtest::run(tomdl, in).out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].chg[1], 0);
    const std::string du = mol2rec("d", {{"Cl1", "Du"}, {"C1", "C.3"}}, {{1, 2, "1"}});
    hxtest::run("halvex -i t=mol2,xelement,dummies -d no3d", du);
    EXPECT_THAT(hxtest::run(tomdl, du).msg, HasSubstr("Discarding record due to dummy atoms/bonds"));
}

TEST(Mol2Reader, InvisibleAndColourSetsMarkTheirMembers)
{
    // The first number of a member list is its length. "3 4 5 \" continued by "6 7" marks atoms 4,
    // 5 and 6 and leaves 7 out. "2 0 1 2" has the members 0 and 1, of which 0 is no atom, so atom
    // 1 alone is coloured. The third set holds a rule in place of members and has to be passed
    // over together with its continuation line.
    const std::string sets =
        "@<TRIPOS>SET\n"
        "INVISIBLE_H STATIC ATOMS DISPGROUP SYSTEM\n"
        "3 4 5 \\\n"
        "6 7\n"
        "COLORRED STATIC ATOMS COLORGROUP SYSTEM\n"
        "2 0 1 2\n"
        "RULESET DYNAMIC BONDS ANY SYSTEM\n"
        "some rule \\\n"
        "continued\n";
    // The last number of the counts line is the number of sets; it is raised from 0 to 3 so that
    // the reader takes the three above. The position can be looked up in a record without the
    // tail, because the tail comes after it.
    EXPECT_EQ(readall(ethanol("s", sets).replace(ethanol("s").find(" 0 0 0\n"), 7, " 0 0 3\n")),
              std::vector<int>{3});
    const hx::mol &m = *hx::curmol;
    for (int i : {4, 5, 6}) EXPECT_TRUE(m.at(i).alabel & hx::ainvis) << i;
    EXPECT_FALSE(m.at(1).alabel & hx::ainvis);
    EXPECT_FALSE(m.at(7).alabel & hx::ainvis);  // beyond the member count
    EXPECT_EQ(m.at(1).alabel & hx::acolor, 0x8000);
    EXPECT_EQ(m.at(2).alabel & hx::acolor, 0);
}

TEST(Mol2Reader, RotatableBondsEndAtACommentLine)
{
    // The entries are bond ids. Bond 2 is C2-O1 and gets the mark; the blank line and the id 9,
    // beyond the eight bonds, are passed over without an error. The comment ends the block, so
    // bond 1 after it stays unmarked.
    const std::string rot = "@<TRIPOS>ROTATABLE_BOND\n2\n\n9\n# a comment\n1\n";
    std::string msg;
    EXPECT_EQ(readall(ethanol("r", rot) + ethanol("next"), &msg), (std::vector<int>{3, 3}));
    EXPECT_STREQ(hx::curmol->name, "next");
    EXPECT_THAT(msg, Not(HasSubstr("ERROR")));
    // The text is read once more by itself, because curmol holds the second record after the calls
    // above and the marks of the first can no longer be seen.
    hxtest::direct d(ethanol("r", rot));
    ASSERT_EQ(hx::formats::rsyb2(1, 0), 3);
    const hx::mol &m = *hx::curmol;
    // A bond is stored at both of its atoms, with the label in the same slot as the neighbour. The
    // flag is therefore looked up from either end below, 2-3 and 3-2.
    const auto rotb = [&m](int a, int b) {
        for (int k = 0; k < hx::maxnb; ++k)
            if (m.at(a).nb[k] == b) return (m.at(a).blabel[k] & hx::brot) != 0;
        return false;
    };
    EXPECT_TRUE(rotb(2, 3));
    EXPECT_TRUE(rotb(3, 2));
    EXPECT_FALSE(rotb(1, 2));  // after the comment line
    EXPECT_EQ(hx::formats::rsyb2(1, 0), 0);
}

TEST(Mol2Reader, RecordMarkersCountOnlyAsWholeLines)
{
    // A comment that mentions a name or the energy header inside a molecule
    // is no record header; the molecule goes on to its bonds.
    const std::string in = ethanol("a").replace(ethanol("a").find("@<TRIPOS>BOND"), 0,
                                                "# Residue Name: ETH\n# see # @<TRIPOS>ENERGY\n") +
                           "#\tName:\tnext\n" + ethanol("b") + "@<TRIPOS>MOLECULE_X\nc\n";
    // Two records are expected from a text with several near misses: the comments before the bonds
    // must not cut the first molecule short, the name comment before the second must not count as
    // a record, and MOLECULE_X at the end must not start a third.
    const hxtest::result r = hxtest::run(tomdl, in);
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
    ASSERT_EQ(hxtest::sdmols(r.out).size(), 2u);
    // Lower-case markers with trailing blanks are markers too.
    std::string lower = ethanol("l");
    // The replacement differs from the marker in three ways at once: lower case, two trailing
    // blanks and a carriage return. If it were not recognised, the bond lines would be taken for
    // surplus atom lines and the record would fail.
    lower.replace(lower.find("@<TRIPOS>BOND\n"), 14, "@<tripos>bond  \r\n");
    EXPECT_THAT(hxtest::run(tomdl, lower).msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
}

TEST(Mol2Reader, EnergyHeaderAndFooterBeforeAMolecule)
{
    const std::string in = "#\tModifying user name:\tjane\n#\tModification time:\tWed Dec 28 00:18:30 1988\n"
                           "# @<TRIPOS>ENERGY\n# -12.5\n# @<TRIPOS>HEADER\n# first text\n" +
                           ethanol("e");
    hxtest::direct d(in);
    // The comment lines before the molecule belong to it: one call takes them together with the
    // record and returns 3, and the next call already finds the end of the input.
    EXPECT_EQ(hx::formats::rsyb2(1, 0), 3);
    EXPECT_DOUBLE_EQ(hx::energy, -12.5);
    EXPECT_STREQ(hx::grtext[0], "first text");
    // The user name stands in a padded field, followed by the rest of the time line from its colon
    // on, with the tab kept.
    EXPECT_STREQ(hx::provline, "SYBYL      MOL2                    jane   :\tWed Dec 28 00:18:30 1988");
    EXPECT_EQ(hx::formats::rsyb2(1, 0), 0);
}

TEST(Mol2Reader, TheTextLinesOfARecordAreItsOwn)
{
    // The header and footer of one molecule are not carried over to the next.
    const std::string in = "# @<TRIPOS>HEADER\n# first text\n# @<TRIPOS>FOOTER\n# first foot\n" + ethanol("a") +
                           ethanol("b");
    hxtest::direct d(in);
    EXPECT_EQ(hx::formats::rsyb2(1, 0), 3);
    EXPECT_STREQ(hx::grtext[0], "first text");
    EXPECT_STREQ(hx::grtext[1], "first foot");
    EXPECT_EQ(hx::formats::rsyb2(1, 0), 3);
    // The second record has no header or footer of its own, so both texts must be empty again and
    // not still hold those of the first.
    EXPECT_STREQ(hx::grtext[0], "");
    EXPECT_STREQ(hx::grtext[1], "");
}

TEST(Mol2Reader, MalformedRecordsAreReportedAndTheNextOneIsRead)
{
    struct badcase {
        std::string record;
        // Where two messages are given they must follow each other directly, since the text is
        // searched as one piece: first the cause with its line, then the block that could not be
        // read.
        const char *message;
        bool more;  // a good record can follow
    };
    const std::string good = ethanol("bad");
    std::string shortatom = good;
    // The line break and the # cut the second atom line after its third word and turn the
    // remainder into a comment, so the text stays well formed apart from that one short line.
    shortatom.replace(shortatom.find("      2 C2"), 10, "      2 C2 1.0\n#");
    std::string farbond = good;
    // The first bond now points to atom 12 of a molecule with nine atoms. The replacement has the
    // same width, so the columns stay in place.
    farbond.replace(farbond.find("     1     1     2"), 18, "     1     1    12");
    std::string unknownbond = good;
    unknownbond.replace(unknownbond.find("    1\n"), 6, "    xx\n");
    const std::string early = "@<TRIPOS>MOLECULE\nbad\n 2 1 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>BOND\n1 1 2 1\n";
    std::string blankcounts = good;
    blankcounts.replace(blankcounts.find(" 9 8 0 0 0\n"), 11, "\n");
    std::string manybonds = good;
    manybonds.replace(manybonds.find(" 9 8 0 0 0\n"), 11, " 9 12 0 0 0\n");
    std::string manyatoms = good;
    manyatoms.replace(manyatoms.find(" 9 8 0 0 0\n"), 11, " 40 8 0 0 0\n");
    manyatoms = manyatoms.substr(0, manyatoms.find("@<TRIPOS>BOND"));
    // Cyclopentadienyl with five ar bonds: no Kekule structure.
    std::vector<m2atom> ringatoms(5, {"C", "C.ar"});
    std::vector<m2bond> ringbonds;
    // The remainder closes the ring: carbon 5 is bonded to 5 % 5 + 1 = 1. Five ring atoms cannot
    // be paired off in double bonds, and with one hydrogen on each carbon none is left over to
    // take up the odd one without a charge.
    for (int k = 1; k <= 5; ++k) ringbonds.push_back({k, k % 5 + 1, "ar"});
    for (int k = 1; k <= 5; ++k) {
        ringatoms.push_back({"H", "H"});
        ringbonds.push_back({k, 5 + k, "1"});
    }
    const std::string aromatic = mol2rec("bad", ringatoms, ringbonds);
    // The record with the line that begins with the text doubled, or without it.
    auto doubled = [&](const char *text) {
        std::string r = good;
        const size_t p = r.find(text), e = r.find('\n', p) + 1;
        return r.insert(e, r.substr(p, e - p));
    };
    std::string nobondblock = good;
    nobondblock.erase(nobondblock.find("@<TRIPOS>BOND\n"), 14);
    const std::string head = good.substr(0, good.find("@<TRIPOS>ATOM"));
    // The first record takes 25 lines; the atom lines of the bad one are
    // lines 33-41, its bond lines 43-50.
    const badcase cases[] = {
        {shortatom, "ERROR rsyb2(): Error parsing atom in line 34\nERROR rsyb2(): Can't read atoms\n", true},
        {farbond, "ERROR rsyb2(): Valence problem reading bond 1-12 in line 43\nERROR rsyb2(): Can't read bonds\n",
         true},
        {unknownbond, "ERROR rsyb2(): Unknown bond type xx in line 43\n", true},
        {early, "ERROR rsyb2(): Can't read bonds before atoms\n", true},
        {blankcounts, "ERROR rsyb2(): Error reading counts in line 28\n", true},
        {"@<TRIPOS>MOLECULE\nbad\n", "ERROR rsyb2(): Missing counts in line 28\n", true},
        {"@<TRIPOS>MOLECULE\n", "ERROR rsyb2(): Missing name in line 27\n", true},
        {"@<TRIPOS>MOLECULE\nbad\n 9 8 0 0 0\nSMALL\n", "ERROR rsyb2(): Missing charge type in line 30\n", true},
        {manybonds, "ERROR rsyb2(): Can't read bond in line 51\nERROR rsyb2(): Can't read bonds\n", true},
        {manyatoms, "ERROR rsyb2(): Can't read atom in line 42\nERROR rsyb2(): Can't read atoms\n", true},
        {aromatic, "ERROR rsyb2(): Can't convert aromatic system\nWARNING rsyb2(): Discarding record due to aroerr\n",
         true},
        {blankcounts, "ERROR rsyb2(): Error reading counts in line 28\n", false},
        {"@<TRIPOS>MOLECULE\nbad\n", "ERROR rsyb2(): Missing counts in line 27\n", false},
        {good.substr(0, good.find("     5     1")), "ERROR rsyb2(): Can't read bond in line 46\n", false},
        {good.substr(0, good.find("      5 H")), "ERROR rsyb2(): Can't read atom in line 36\n", false},
        {doubled("      2 C2"), "ERROR rsyb2(): Atom id 2 given twice in line 35\nERROR rsyb2(): Can't read atoms\n",
         true},
        {doubled("      9 H6"),
         "ERROR rsyb2(): More atom lines than counted in line 42\nERROR rsyb2(): Can't read atoms\n", true},
        {doubled("     1     1     2"),
         "ERROR rsyb2(): Bond 1-2 given twice in line 44\nERROR rsyb2(): Can't read bonds\n", true},
        {doubled("     8     3     9"),
         "ERROR rsyb2(): More bond lines than counted in line 51\nERROR rsyb2(): Can't read bonds\n", true},
        {nobondblock, "ERROR rsyb2(): More atom lines than counted in line 42\nERROR rsyb2(): Can't read atoms\n",
         true},
        {head, "ERROR rsyb2(): Missing atom block in line 31\n", true},
        {head, "ERROR rsyb2(): Missing atom block in line 31\n", false},
        {good.substr(0, good.find("@<TRIPOS>BOND")), "ERROR rsyb2(): Missing bond block in line 41\n", false},
    };
    // The bad record stands between two good ones, or last. The first shows that earlier output is
    // kept, the third that the reader finds its way back to the next record head.
    for (const badcase &c : cases) {
        const std::string in = ethanol("one") + c.record + (c.more ? ethanol("two") : "");
        const hxtest::result r = hxtest::run(tomdl, in);
        EXPECT_THAT(r.msg, HasSubstr(c.message));
        // The bad record counts as read and not converted.
        EXPECT_THAT(r.msg, HasSubstr(c.more ? "\n3 record(s) read, 2 converted\n" : "\n2 record(s) read, 1 converted\n"))
            << c.message;
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        ASSERT_EQ(out.size(), c.more ? 2u : 1u) << c.message << r.msg;
        EXPECT_EQ(out[0].name, "one");
        if (c.more) {
            EXPECT_EQ(out[1].name, "two");
        }
    }
}

TEST(Mol2Reader, SetsCountedPastTheMoleculeLeaveTheNextOneWhole)
{
    // Four sets are announced but at most one is begun. The texts stop at different points: before
    // any set, after a header, and within a member list or a rule whose last line ends in a
    // continuation sign. In the last two the next line is the head of the following molecule,
    // which must not be swallowed as the continuation. The sets are lost, but the molecule itself
    // is converted.
    for (const char *set : {"", "S1 STATIC ATOMS\n", "S1 STATIC ATOMS\n2 1 \\\n", "S1 DYNAMIC BONDS\nrule \\\n"}) {
        std::string in = ethanol("one", std::string("@<TRIPOS>SET\n") + set);
        in.replace(in.find(" 0 0 0\n"), 7, " 0 0 4\n");
        const hxtest::result r = hxtest::run(tomdl, in + ethanol("two"));
        EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb2(): Can't read all sets\n")) << set;
        EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n")) << set;
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        ASSERT_EQ(out.size(), 2u) << set;
        EXPECT_EQ(out[1].name, "two");
    }
}

TEST(Mol2Reader, AnOverlongLineOfASetGivesMessagesAndTheCallGoesOn)
{
    // The member line has 1101 words, the count and 1100 members, which is more than a line may
    // hold. The failure concerns the set alone: the molecule carrying it is converted, and so is
    // the record after it.
    std::string many = "@<TRIPOS>SET\nBIG STATIC ATOMS\n1";
    for (int k = 0; k < 1100; ++k) many += " 1";
    many += "\n";
    std::string in = ethanol("t", many);
    in.replace(in.find(" 0 0 0\n"), 7, " 0 0 1\n");
    const hxtest::result r = hxtest::run(tomdl, in + ethanol("after"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR StringTokens(): Too many tokens\n"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb2(): Can't read all sets\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    std::string longtok = "@<TRIPOS>SET\n" + std::string(1100, 'A') + " STATIC ATOMS\n1 1\n";
    in = ethanol("t", longtok);
    in.replace(in.find(" 0 0 0\n"), 7, " 0 0 1\n");
    const hxtest::result r2 = hxtest::run(tomdl, in);
    EXPECT_THAT(r2.msg, HasSubstr("ERROR StringTokens(): Token too long\n"));
    EXPECT_THAT(r2.msg, HasSubstr("ERROR rsyb2(): Too few tokens in set header in line 27\n"));
}

// Atom and bond lines are read as words too: one with more tokens, or a
// longer token, than a line may hold is taken as empty, which spoils its
// record.
TEST(Mol2Reader, AtomAndBondLinesBeyondTheTokenLimitsAreTakenAsEmpty)
{
    const std::string good = ethanol("bad");
    // With at = 0 the text goes to the end of the line that begins with the given string, which
    // adds words to it. Any other value is an offset into the line, used to lengthen a word from
    // within.
    auto changed = [&](const char *line, size_t at, const std::string &text) {
        std::string r = good;
        const size_t p = r.find(line);
        return r.insert(at == 0 ? r.find('\n', p) : p + at, text);
    };
    auto words = [](int n) {
        std::string w;
        for (int k = 0; k < n; ++k) w += " 0";
        return w;
    };
    // The atom lines hold nine words.
    const struct {
        // The cases lie on both sides of each limit. Nine words and 1014 more are 1023, which is
        // still read; 1015 more make 1024 and are refused. The offset 9 falls inside the name C2,
        // so 1022 extra letters make a word of 1024 characters, still read, and 1023 make one of
        // 1025, refused.
        std::string record;
        const char *message;  // "" the record is read
    } cases[] = {
        {changed("      2 C2", 0, words(1014)), ""},
        {changed("      2 C2", 0, words(1015)),
         "ERROR StringTokens(): Too many tokens\nERROR rsyb2(): Error parsing atom in line 34\n"
         "ERROR rsyb2(): Can't read atoms\n"},
        {changed("      2 C2", 0, words(5000)), "ERROR StringTokens(): Too many tokens\n"},
        {changed("      2 C2", 9, std::string(1022, 'C')), ""},
        {changed("      2 C2", 9, std::string(1023, 'C')),
         "ERROR StringTokens(): Token too long\nERROR rsyb2(): Error parsing atom in line 34\n"},
        {changed("     1     1     2", 0, words(5000)),
         "ERROR StringTokens(): Too many tokens\nERROR rsyb2(): Error parsing bond in line 43\n"
         "ERROR rsyb2(): Can't read bonds\n"},
    };
    for (const auto &c : cases) {
        const bool read = c.message[0] == '\0';
        const hxtest::result r = hxtest::run(tomdl, ethanol("one") + c.record + ethanol("two"));
        if (read)
            EXPECT_THAT(r.msg, Not(HasSubstr("ERROR"))) << c.record.size();
        else
            EXPECT_THAT(r.msg, HasSubstr(c.message)) << c.record.size();
        EXPECT_THAT(r.msg, HasSubstr(read ? "\n3 record(s) read, 3 converted\n" : "\n3 record(s) read, 2 converted\n"))
            << c.record.size();
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        ASSERT_EQ(out.size(), read ? 3u : 2u) << r.msg;
        EXPECT_EQ(out.back().name, "two");
    }
}

// Counts without bonds need no bond block: a lone ion.
TEST(Mol2Reader, AMoleculeCountedWithoutBondsNeedsNoBondBlock)
{
    std::string ion = mol2rec("ion", {{"NA", "Na"}}, {});
    // mol2rec writes the marker even for an empty list of bonds, so it has to be taken out to get
    // a record that ends with its atom.
    ion.erase(ion.find("@<TRIPOS>BOND\n"), 14);
    const hxtest::result r = hxtest::run(tomdl, ion + ethanol("two"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "ion");
}

TEST(Mol2Reader, MissingHeadLinesAreReportedAndCounted)
{
    // These records stand at the end of the text with nothing after them. Even one that breaks off
    // in its head must count as read, so that the statistics do not report an empty input.
    EXPECT_THAT(hxtest::run(tomdl, "@<TRIPOS>MOLECULE\nx\n\n").msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
    EXPECT_THAT(hxtest::run(tomdl, "@<TRIPOS>MOLECULE\n").msg,
                HasSubstr("ERROR rsyb2(): Missing name in line 1\n"));
    EXPECT_THAT(hxtest::run(tomdl, "@<TRIPOS>MOLECULE\nx\n\n").msg,
                HasSubstr("ERROR rsyb2(): Error reading counts in line 3\n"));
    EXPECT_THAT(hxtest::run(tomdl, "@<TRIPOS>MOLECULE\nx\n1 0\nSMALL\n").msg,
                HasSubstr("ERROR rsyb2(): Missing charge type in line 4\n"));
}

TEST(Mol2Reader, OnlyTheChosenRecordIsProcessed)
{
    // The number chooses the second record of the input; the ones before and after it leave
    // nothing in the output.
    const hxtest::result r = hxtest::run("halvex -i t=mol2 -d no3d -n n=2", ethanol("a") + ethanol("b") + ethanol("c"));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "b");
}

}  // namespace
