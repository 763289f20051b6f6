// The DYANA library writer: pseudo atoms, the tree walk and its torsions with
// the check of their moving atoms, ring opening, the rings kept rigid so that
// no torsion breaks a bond, the linker residue, atoms
// with more than four bonds, records with more tree numbers than the columns
// hold, and names that their five columns cannot tell apart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(DyanaWriter, EthanolWithExplicitHydrogens)
{
    // The walk starts at the first atom with one neighbour (H4); the methyl
    // hydrogens share one pseudo atom, the CH2 hydrogens another; two
    // torsions, about C-C and C-O.
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=dyana,resnam=UNK,resno=1", hxtest::ethanol3d("ethanol"));
    EXPECT_THAT(r.out, StartsWith("COMMENT   halvex "));
    EXPECT_THAT(r.out, HasSubstr("\n          compound name ethanol\n          residue UNK 1\n"));
    EXPECT_THAT(r.out, HasSubstr("\n#ATOMTYPES     5\n#   1 XPSEU    -10.00    0    0\n#   2 XC         1.40    0    6\n"
                                 "#   3 XOAC       1.20   -1    8\n#   4 XH         1.00    0    1\n#   5 XHDO       1.00    1    1\n#\n"));
    EXPECT_THAT(r.out, HasSubstr("\nRESIDUE   UNK      2   11    1   11\n"
                                 "   1 TA1                          1    3    4    5    9\n"
                                 "   2 TA2                          3    4    5    6    6\n"));
    // Side branches first: from C1 the walk goes to C2 and on, then to the
    // other hydrogens of C1.
    EXPECT_THAT(r.out, HasSubstr("\n   1 H4   XH                     -0.8284    1.1587   -0.4831    3    0    0    0    2\n"
                                 "   2 Q2   XPSEU                  -1.2360    0.3466   -0.0339    0    0    0    0    0\n"
                                 "   3 C1   XC                     -0.8883    0.1670   -0.0273    4    1   10   11    0\n"
                                 "   4 C2   XC                      0.4658   -0.5116   -0.0368    3    5    7    9    0\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("\nlink ")));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR wdyana")));
    // The linker holds copies of the first three tree numbers.
    EXPECT_THAT(r.out, HasSubstr("\n   4 H4   XPSEU                  -0.8284    1.1587   -0.4831    0    0    0    0    0\n"
                                 "   5 Q2   XPSEU                  -1.2360    0.3466   -0.0339    0    0    0    0    0\n"
                                 "   6 C1   XPSEU                  -0.8883    0.1670   -0.0273    0    0    0    0    0\n\n"));
}

// The wdyana error lines of a message text.
std::string dyanaerrors(const std::string &msg)
{
    std::string out;
    for (size_t at = msg.find("ERROR wdyana()"); at != std::string::npos; at = msg.find("ERROR wdyana()", at + 1))
        out += msg.substr(at, msg.find('\n', at) - at + 1);
    return out;
}

TEST(DyanaWriter, MovingAtomsOutsideTheirTorsionsRangeAreSaidAndTheTorsionStands)
{
    // 9,10-Dihydroanthracene: the middle ring is opened, and the hydrogens
    // on like places of both outer rings share pseudo atoms, so that what
    // turns about its first two torsions is not the run of tree numbers their
    // lines give. Phenothiazine (BIYBIU10 of the MMFF94 validation suite,
    // with its hydrogens) keeps its middle ring closed: no torsion turns it.
    const struct {
        const char *what, *cmd;
        std::string input;
        const char *errors;
        const char *torsions;  // the residue line and the torsion lines
    } cases[] = {
        {"dihydroanthracene", "halvex -i t=smiles -d wh -o t=dyana,resnam=UNK,resno=1",
         "c1ccc2c(c1)Cc1ccccc1C2 dihydroanthracene\n",
         "ERROR wdyana(): inconsistent list of moving atoms at torsion 6-10\n"
         "ERROR wdyana(): inconsistent list of moving atoms at torsion 10-11\n",
         "\nRESIDUE   UNK      3   30    1   30\n"
         "   1 TA1                          5    6   10   11   23\n"
         "   2 TA2                          6   10   11   12   20\n"
         "   3 TA3                          4    5   24   25   27\n"},
        {"phenothiazine", "halvex -d no3d -o t=dyana,resnam=UNK,resno=1",
         hxtest::fixture("modelformats/data/biybiu10.sdf"), "", "\nRESIDUE   UNK      0   27    1   27\n   1 H15 "},
        {"ethanol", "halvex -d no3d -o t=dyana,resnam=UNK,resno=1", hxtest::ethanol3d("ethanol"), "",
         "\nRESIDUE   UNK      2   11    1   11\n"
         "   1 TA1                          1    3    4    5    9\n"
         "   2 TA2                          3    4    5    6    6\n"},
    };
    for (const auto &c : cases) {
        const hxtest::result r = hxtest::run(c.cmd, c.input);
        EXPECT_EQ(dyanaerrors(r.msg), c.errors) << c.what;
        EXPECT_THAT(r.out, HasSubstr(c.torsions)) << c.what;
        EXPECT_EQ(hxtest::counts(r.msg), "1 record(s) read, 1 converted") << c.what;
    }
}

TEST(DyanaWriter, RingsOpenedAndCut)
{
    // Cyclohexane has no terminal atom: the walk starts at atom 1 and cuts
    // its first ring bond; the walk then runs round the ring and closes no
    // further bond, so one bond is cut. The ring is flexible and opened.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=dyana,resnam=UNK,resno=1", "C1CCCCC1 cyclohexane\n");
    EXPECT_THAT(r.out, HasSubstr("\nlink C1       1 C6       1\n\n"));
    EXPECT_EQ(r.out.find("\nlink ", r.out.find("\nlink ") + 1), std::string::npos);
    EXPECT_THAT(r.out, HasSubstr("\n   1 UNK   C1         1 UNK   C6            1.53   10.0\n"
                                 "   1 UNK   C6         1 UNK   C2            2.50   10.0\n"
                                 "   1 UNK   C1         1 UNK   C5            2.50   10.0\n\n"));
    // Five tree bonds, three with two neighbours beyond each end.
    EXPECT_THAT(r.out, HasSubstr("\nRESIDUE   UNK      3    6    1    6\n"));
    // Neighbours in slot order: C1's first slot is the ring closure to C6.
    EXPECT_THAT(r.out, HasSubstr("\n   1 C1   XC                     -0.0187    1.5258    0.0104    6    2    0    0    0\n"));
    // Benzene: no openable ring bond, no ring section; its six hydrogens
    // are alike in one ring system and share one pseudo atom.
    const hxtest::result b = hxtest::run("halvex -i t=smiles -d wh -o t=dyana", "c1ccccc1 benzene\n");
    EXPECT_THAT(b.out, Not(HasSubstr("Some of the rings")));
    EXPECT_THAT(b.out, HasSubstr("\nRESIDUE   UNK      0   13    1   13\n"));
    EXPECT_THAT(b.msg, Not(HasSubstr("ERROR")));
}

// A residue as its library text gives it: the torsion lines (i p c l e),
// the atoms by tree number with their names and the tree numbers their
// lines bond them to, and the pairs of atom names that link lines and
// distance limits hold.
struct dyres {
    std::vector<std::array<int, 5>> torsions;
    std::map<int, std::pair<std::string, std::vector<int>>> atoms;
    std::set<std::pair<std::string, std::string>> links, limits;
    bool counted = false;  // the residue line counts the torsion lines that follow it
};

// Two atom names in order, as a link line or a distance limit may give them.
std::pair<std::string, std::string> namepair(const std::string &a, const std::string &b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// The residue of a DYANA library of one record (the second residue, after
// the linker).
dyres readres(const std::string &lib)
{
    dyres r;
    std::istringstream in(lib);
    std::string line;
    int residues = 0;
    while (std::getline(in, line) && residues < 2) {
        if (line.rfind("link ", 0) == 0) {
            std::istringstream w(line.substr(5));
            std::string a, b;
            int n = 0;
            w >> a >> n >> b;
            r.links.insert(namepair(a, b));
        } else if (line.size() > 7 && line.compare(line.size() - 7, 7, "   10.0") == 0) {
            std::istringstream w(line);
            std::string res, a, b;
            int n = 0;
            w >> n >> res >> a >> n >> res >> b;
            r.limits.insert(namepair(a, b));
        } else if (line.rfind("RESIDUE   ", 0) == 0) {
            residues += 1;
            if (residues == 1) continue;
            const int ntors = std::stoi(line.substr(15, 5));
            // Torsion lines hold numbers only, atom lines coordinates.
            while (std::getline(in, line) && !line.empty() && line.find('.') == std::string::npos) {
                std::array<int, 5> t{};
                for (size_t j = 0; j < t.size(); ++j) t[j] = std::stoi(line.substr(30 + 5 * j, 5));
                r.torsions.push_back(t);
            }
            r.counted = static_cast<int>(r.torsions.size()) == ntors;
            for (; !line.empty(); std::getline(in, line)) {
                std::vector<int> nb;
                for (size_t j = 0; j < 4; ++j)
                    if (const int v = std::stoi(line.substr(60 + 5 * j, 5)); v > 0) nb.push_back(v);
                std::string name = line.substr(5, 5);
                name.erase(name.find_last_not_of(' ') + 1);
                r.atoms[std::stoi(line.substr(0, 4))] = {name, nb};
            }
        }
    }
    return r;
}

// The torsions that break a bond: turning i-p-c-l moves the atoms numbered
// l to e, and a bond from one of them to an atom that stays, other than p or
// c, must be a cut bond held by its link line.
std::string breaking(const dyres &r)
{
    std::map<int, std::set<int>> bonded;
    for (const auto &[num, atom] : r.atoms)
        for (int nb : atom.second) {
            bonded[num].insert(nb);
            bonded[nb].insert(num);
        }
    auto name = [&](int num) { return r.atoms.count(num) ? r.atoms.at(num).first : "?" + std::to_string(num); };
    std::string out;
    for (const auto &[i, p, c, l, e] : r.torsions)
        for (int a = l; a <= e; ++a)
            for (int b : bonded[a])
                if ((b < l || b > e) && b != p && b != c && !r.links.count(namepair(name(a), name(b))))
                    out += std::to_string(p) + "-" + std::to_string(c) + " breaks " + name(a) + "-" + name(b) + "\n";
    return out;
}

// Rings that are not opened keep the model's geometry: no torsion turns
// about their bonds, and none moves a part of them against the rest. The
// flexible rings keep their torsions, link lines and distance limits; the
// torsions about other bonds stay.
TEST(DyanaWriter, NoTorsionBreaksABondOfTheRings)
{
    const struct {
        const char *smiles;
        int torsions, links;
    } cases[] = {
        // Bridged: no bond may be opened; the three methyl groups turn.
        {"CC1(C)C2CCC1(C)C(=O)C2 camphor", 3, 0},
        // Larger than 9 atoms.
        {"C1CCCCCCCCCCC1 cyclododecane", 0, 0},
        // Conjugated, not aromatic to the engine.
        {"O=c1cccc[nH]1 2-pyridone", 0, 0},
        {"Cn1cnc2c1c(=O)n(C)c(=O)n2C caffeine", 3, 0},
        // Fused: a lactam ring on a benzene ring is kept; a flexible ring on
        // one is opened, but where the walk cuts the benzene ring no torsion
        // of the flexible ring may turn the benzene ring apart.
        {"O=C1NCc2ccccc21 isoindolinone", 0, 0},
        {"C1NCc2ccccc21 isoindoline", 3, 1},
        {"c1ccc2c(c1)CCCN2C(C)=O 1-acetyl-1,2,3,4-tetrahydroquinoline", 1, 1},
        {"C1CCC2CCCCC2C1 decalin", 9, 2},
        // A three-membered ring is never opened: no torsion about the bond
        // it shares with the flexible ring folds it against that ring.
        {"C12CC1CCCC2 norcarane", 4, 1},
        // Flexible.
        {"C1CCCCC1 cyclohexane", 5, 1},
        {"C1CCCC1 cyclopentane", 4, 1},
        {"CCN1CCC(C)CC1 1-ethyl-4-methylpiperidine", 8, 1},
        {"O=C1CCCCCN1 caprolactam", 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.smiles);
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -o t=dyana", std::string(c.smiles) + "\n");
        const dyres res = readres(r.out);
        EXPECT_TRUE(res.counted);
        EXPECT_EQ(breaking(res), "");
        EXPECT_EQ(static_cast<int>(res.torsions.size()), c.torsions);
        EXPECT_EQ(static_cast<int>(res.links.size()), c.links);
        // Each link line has its distance limits.
        for (const auto &l : res.links) EXPECT_TRUE(res.limits.count(l)) << l.first << "-" << l.second;
        EXPECT_EQ(r.out.find("Some of the rings in this residue have been opened") != std::string::npos, c.links > 0);
        EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
    }
}

TEST(DyanaWriter, SmallResiduesAndAtomsWithMoreThanFourBonds)
{
    // One atom: the linker holds it alone.
    const hxtest::result w = hxtest::run("halvex -i t=smiles -o t=dyana", "O water\n");
    EXPECT_THAT(w.out, HasSubstr("\n   4 O1   XPSEU                  -0.0110    0.9628    0.0073    0    0    0    0    0\n\n"));
    EXPECT_THAT(w.out, HasSubstr("\nRESIDUE   UNK      0    1    1    1\n"));
    // Sulfur hexafluoride: the sulfur's line names four of its six fluorines.
    const hxtest::result s = hxtest::run("halvex -i t=smiles -o t=dyana", "FS(F)(F)(F)(F)F sf6\n");
    EXPECT_THAT(s.msg, HasSubstr("WARNING wdyana(): Atom S2 has 6 bonded atoms, its line holds 4: the bonds to"));
    EXPECT_THAT(s.msg, Not(HasSubstr("ERROR")));
}

// Atom and torsion lines open with their tree number in four columns, and
// the tree numbers count the pseudo atoms: a record that would need more
// than 9999 of them is refused, not written with lines shifted.
TEST(DyanaWriter, RecordsWithMoreTreeNumbersThanTheColumnsHoldAreRefused)
{
    const hxtest::result ok = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", hxtest::watergrid(2499));
    EXPECT_THAT(ok.out, HasSubstr("\nRESIDUE   UNK      0 9996    1 9996\n"));
    EXPECT_THAT(ok.out, HasSubstr("\n9996 5H0H XHDO                   53.7600   12.9300   18.0000 9995    0    0    0 9994\n"));
    EXPECT_THAT(ok.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    const hxtest::result more = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", hxtest::watergrid(2500));
    EXPECT_EQ(more.out, "");
    EXPECT_THAT(more.msg, HasSubstr("ERROR wdyana(): 10000 atoms and pseudo atoms do not fit into the atom numbers, "
                                    "record not written\n"));
    EXPECT_THAT(more.msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
    const hxtest::result atoms = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", hxtest::watergrid(3334));
    EXPECT_EQ(atoms.out, "");
    EXPECT_THAT(atoms.msg, HasSubstr("ERROR wdyana(): 10002 atoms do not fit into the atom numbers, record not written\n"));
}

// A MOL2 record of n lone potassium atoms, chlorine at the positions given,
// 3 A apart.
std::string ions(int n, const std::set<int> &chlorine)
{
    std::string t = "@<TRIPOS>MOLECULE\nions\n" + std::to_string(n) + " 0 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    char line[128];
    for (int i = 1; i <= n; ++i) {
        const bool cl = chlorine.count(i) != 0;
        std::snprintf(line, sizeof line, "%d %s%d %.4f %.4f %.4f %s\n", i, cl ? "Cl" : "K", i, i % 20 * 3.0,
                      i / 20 % 20 * 3.0, i / 400 * 3.0, cl ? "Cl" : "K");
        t += line;
    }
    return t + "@<TRIPOS>BOND\n";
}

// Atom names stand in five columns, the type name right after them: the
// element and number of an atom past the codes of the four-column names
// (CL1234) do not fit, and cut they would name another atom (CL123). A
// record whose names the columns cannot tell apart is refused; names that
// fit are written as they are.
TEST(DyanaWriter, RecordsWhoseNamesTheColumnsCannotTellApartAreRefused)
{
    const hxtest::result ok = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", ions(999, {123, 999}));
    EXPECT_THAT(ok.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    // Atoms are named as in the PDB-style formats (CL123 is CLAN there).
    EXPECT_THAT(ok.out, HasSubstr(" CLAN XCL "));
    EXPECT_THAT(ok.out, HasSubstr(" CLYZ XCL "));
    EXPECT_THAT(ok.out, HasSubstr(" K998 XK "));
    const struct {
        const char *opts;
        std::string in;
        const char *said;
    } cases[] = {
        {"", ions(1234, {123, 1234}), "Atom name CL1234 of atom 1234 does not fit into its 5 columns"},
        // Names kept from the input: the same twice, too long, the name of a
        // pseudo atom (the methyl hydrogens share pseudo atom 2).
        {",keepnames", hxtest::ethanolnamed({"", "C1"}), "Atoms 1 and 2 have the same name C1"},
        {",keepnames", hxtest::ethanolnamed({"", "", "O3LONG"}), "Atom name O3LONG of atom 3 does not fit into its 5 columns"},
        {",keepnames", hxtest::ethanolnamed({"", "", "Q2"}), "Atom 3 has the name Q2 of a pseudo atom"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        const hxtest::result r = hxtest::run(std::string("halvex -d no3d -i t=mol2 -o t=dyana") + c.opts, c.in);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.msg, HasSubstr(std::string("ERROR wdyana(): ") + c.said + ", record not written\n"));
        EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
    }
    // Kept names that fit are written as they are.
    const hxtest::result kept =
        hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana,keepnames", hxtest::ethanolnamed({"CA", "CB", "OG"}));
    EXPECT_THAT(kept.out, HasSubstr("\n   3 CA   XC "));
    EXPECT_THAT(kept.out, HasSubstr("\n   5 OG   XOAC "));
    // MOL name columns of blanks name no atom: the atoms take their default
    // names.
    const hxtest::result unnamed = hxtest::run("halvex -d no3d -i t=mol -o t=dyana,keepnames", hxtest::ethanolunnamed());
    EXPECT_THAT(unnamed.out, HasSubstr("\n   3 C1   XC "));
    EXPECT_THAT(unnamed.out, HasSubstr("\n   5 O3   XOAC "));
}

// A MOL2 chain of n CH2 groups between two methyl groups, in no particular
// geometry: every C-C bond is a torsion.
std::string alkane(int n)
{
    const int nc = n + 2, nat = 3 * nc + 2;
    std::string atoms, bonds;
    int nb = 0;
    char line[128];
    auto bond = [&](int a, int b) {
        std::snprintf(line, sizeof line, "%d %d %d 1\n", ++nb, a, b);
        bonds += line;
    };
    int h = nc;
    for (int i = 1; i <= nc; ++i) {
        const double x = 1.25 * i, y = i % 2 * 0.8;
        std::snprintf(line, sizeof line, "%d C%d %.4f %.4f 0.0000 C.3\n", i, i, x, y);
        atoms += line;
        if (i > 1) bond(i - 1, i);
    }
    for (int i = 1; i <= nc; ++i) {
        const double x = 1.25 * i, y = i % 2 * 0.8;
        const int nh = i == 1 || i == nc ? 3 : 2;
        for (int k = 0; k < nh; ++k) {
            ++h;
            std::snprintf(line, sizeof line, "%d H%d %.4f %.4f %.4f H\n", h, h, x + (k == 2 ? (i == 1 ? -0.9 : 0.9) : 0.0),
                          y + (i % 2 ? 0.6 : -0.6) * (k == 2 ? 0.0 : 1.0), k == 0 ? 0.9 : k == 1 ? -0.9 : 0.0);
            atoms += line;
            bond(i, h);
        }
    }
    return "@<TRIPOS>MOLECULE\nchain\n" + std::to_string(nat) + " " + std::to_string(nb) +
           " 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n" + atoms + "@<TRIPOS>BOND\n" + bonds;
}

// Torsion names stand in five columns too: past 999 the torsions are named
// T and their number, so that TA1000 is not written as TA100.
TEST(DyanaWriter, TorsionNamesPast999AreToldApart)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", alkane(1003));
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    EXPECT_THAT(r.out, HasSubstr("\nRESIDUE   UNK   1004 "));
    EXPECT_THAT(r.out, HasSubstr("\n 999 TA999 "));
    EXPECT_THAT(r.out, HasSubstr("\n1000 T1000 "));
    EXPECT_THAT(r.out, HasSubstr("\n1004 T1004 "));
    EXPECT_THAT(r.out, Not(HasSubstr("\n1000 TA100")));
}

}  // namespace
