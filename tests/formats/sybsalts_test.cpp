// Salts, ions and charge-separated groups through the engine's own MOL2 and
// MOL records: written from 3D models with hydrogens and read back, each
// comes out with the atoms, bonds, hydrogens on each atom and total charge
// it had. Bond orders and the atoms that carry the charges of a delocalised
// group may differ: the SYBYL types cannot say which of equivalent atoms
// carries a charge. Open Babel's MOL2 of such salts reads as the molecules
// they were made from; the writers say which charges the types cannot
// hold, the readers which ones they estimated for a record without
// hydrogen atoms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/formats/syb_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using place = std::tuple<long, long, long>;

// An SD record the engine wrote, as far as the round trip must keep it: the
// heavy atoms by their places (a reader puts the atoms of each fragment
// together) with element and number of hydrogens, the bonds between them,
// the total charge.
struct rtrec {
    std::map<place, std::pair<std::string, int>> atoms;
    std::set<std::pair<place, place>> bonds;
    int charge = 0;
    bool operator==(const rtrec &o) const { return atoms == o.atoms && bonds == o.bonds && charge == o.charge; }
};

std::ostream &operator<<(std::ostream &os, const rtrec &r)
{
    os << "charge " << r.charge << ",";
    for (const auto &[p, a] : r.atoms) os << " " << a.first << "H" << a.second;
    return os << ", " << r.bonds.size() << " bonds";
}

// The records of an SD text by name.
std::map<std::string, rtrec> rtrecs(const std::string &text)
{
    std::map<std::string, rtrec> out;
    for (const hxtest::sdmol &m : hxtest::sdmols(text)) {
        rtrec r;
        const size_t na = m.sym.size();
        for (size_t i = 1; i < na; ++i)
            if (m.sym[i] != "H") r.atoms[m.at[i]] = {m.sym[i], 0};
        for (const auto &[ab, order] : m.bo) {
            const size_t a = static_cast<size_t>(ab.first), b = static_cast<size_t>(ab.second);
            if (a < 1 || b >= na) continue;
            if (m.sym[a] != "H" && m.sym[b] != "H")
                r.bonds.insert(std::minmax(m.at[a], m.at[b]));
            else if (m.sym[a] != "H")
                r.atoms[m.at[a]].second += 1;
            else if (m.sym[b] != "H")
                r.atoms[m.at[b]].second += 1;
        }
        for (int c : m.chg) r.charge += c;
        out[m.name] = r;
    }
    return out;
}

// Ions and salts, named by their SMILES.
const char *const salts[] = {
    "CC(=O)[O-].[Na+]",                  // sodium acetate
    "[K+].[I-]",                         // potassium iodide
    "[Li+].[Br-]",                       // lithium bromide
    "CC(=O)[O-].CC(=O)[O-].[Ca+2]",      // calcium acetate
    "[Al+3].[Cl-].[Cl-].[Cl-]",          // aluminium chloride
    "[Na+].[Na+].[O-]S([O-])(=O)=O",     // sodium sulfate
    "C[n+]1ccccc1.[I-]",                 // a pyridinium iodide
    "C[NH3+].[Cl-]",                     // an ammonium chloride
    "C[N+](C)(C)C.[Br-]",                // a tetraalkylammonium bromide
    "[NH4+].[F-]",                       // ammonium fluoride
    "C[S+2]([O-])([O-])C",               // a sulfone, charges separated
    "[O-][S+]([O-])c1ccccc1",            // a sulfinate, charges separated
    "[O-][I+2]([O-])c1ccccc1",           // an iodyl group, charges separated
    "O[S+2]([O-])([O-])O",               // sulfuric acid, charges separated
    "O[P+](C)(C)[O-]",                   // a phosphinic acid, charges separated
    "C[P+](C)(C)[O-]",                   // a phosphine oxide, charges separated
    "[O-]S([O-])(=O)=O",                 // sulfate
    "OS(=O)(=O)[O-]",                    // hydrogen sulfate
    "CS(=O)(=O)[O-]",                    // a sulfonate
    "[O-]C([O-])=O",                     // carbonate
    "OC([O-])=O",                        // hydrogen carbonate
    "[O-][Cl+3]([O-])([O-])[O-]",        // perchlorate, charges separated
    "[O-]Cl(=O)(=O)=O",                  // perchlorate
    "[O-]P([O-])([O-])=O",               // phosphate
    "OP([O-])([O-])=O",                  // hydrogen phosphate
    "OP(O)([O-])=O",                     // dihydrogen phosphate
    "COP(=O)([O-])[O-]",                 // a phosphate ester
    "[O-][P+]([O-])([O-])[O-]",          // phosphate, charges separated
    "Cl",                                // hydrogen chloride stays one
    "F[P-](F)(F)(F)(F)F.[K+]",           // potassium hexafluorophosphate
    "Cl[Al-](Cl)(Cl)Cl.[Na+]",           // sodium tetrachloroaluminate
    "F[Al-3](F)(F)(F)(F)F.[Na+].[Na+].[Na+]",  // cryolite
    "F[Si-2](F)(F)(F)(F)F.[Na+].[Na+]",  // sodium hexafluorosilicate
    "CN(C)C(=[N+](C)C)On1nnc2ccccc21.F[P-](F)(F)(F)(F)F",  // HBTU
    "[Na+].[Na+].[O-]S([O-])=O",         // sodium sulfite
    "OS(=O)[O-].[Na+]",                  // sodium bisulfite
    "CS(=O)[O-].[Na+]",                  // a sodium sulfinate
    "OP([O-])[O-].[Na+].[Na+]",          // sodium hydrogen phosphite
    "O=[PH]([O-])O.[Na+]",               // sodium phosphonate
    "[Na+].[C-]#N",                      // sodium cyanide
    "[K+].[C-]#N",                       // potassium cyanide
    "[Na+].[C-]#C",                      // sodium acetylide
    "[Ca+2].[C-]#[C-]",                  // calcium carbide
    "[Na+].[N-]=[N+]=[N-]",              // sodium azide
    "C#N",                               // hydrogen cyanide stays one
    "C#C",                               // acetylene
    "N=[N+]=[N-]",                       // hydrazoic acid
    "CN=[N+]=[N-]",                      // an azide
    "[Br-].O",                           // bromide beside water: its hydrogens are atoms
    "[Na+].O",                           // sodium beside water
    "c1ccc(cc1)[I+]c1ccccc1.[Cl-]",      // a diaryliodonium chloride
};

// The salts as SMILES lines named s1, s2, ... (a MOL record keeps 20
// characters of a name).
std::string saltinput()
{
    std::string in;
    int k = 0;
    for (const char *s : salts) in += std::string(s) + " s" + std::to_string(++k) + "\n";
    return in;
}

std::string saltname(const std::string &name)
{
    const size_t k = static_cast<size_t>(std::atoi(name.c_str() + 1));
    return k >= 1 && k <= std::size(salts) ? salts[k - 1] : name;
}

// Every record of an SD text of 3D models with hydrogens, written in the
// format and read back: the same as it was. The figures are the records
// read and converted.
void roundtrip(const std::string &models, const char *fmt, size_t n,
               std::string (*label)(const std::string &) = nullptr)
{
    SCOPED_TRACE(fmt);
    const std::map<std::string, rtrec> want = rtrecs(hxtest::run("halvex -d no3d,wh", models).out);
    ASSERT_EQ(want.size(), n);
    const hxtest::result written = hxtest::run(std::string("halvex -d no3d -o t=") + fmt, models);
    EXPECT_THAT(written.msg, Not(HasSubstr("cannot be held")));
    const hxtest::result back = hxtest::run(std::string("halvex -d no3d,wh -i t=") + fmt, written.out);
    const std::string counts = "\n" + std::to_string(n) + " record(s) read, " + std::to_string(n) + " converted\n";
    EXPECT_THAT(back.msg, HasSubstr(counts));
    EXPECT_THAT(back.msg, Not(HasSubstr("ERROR")));
    const std::map<std::string, rtrec> got = rtrecs(back.out);
    for (const auto &[name, r] : want) {
        const auto f = got.find(name);
        const std::string what = label != nullptr ? label(name) : name;
        if (f == got.end())
            ADD_FAILURE() << what << ": not read back";
        else
            EXPECT_EQ(f->second, r) << what;
    }
}

TEST(SybylSalts, IonsAndSaltsReadBackAsWritten)
{
    const hxtest::result models = hxtest::run("halvex -i t=smiles -d wh", saltinput());
    for (const char *fmt : {"mol2", "mol"}) roundtrip(models.out, fmt, std::size(salts), saltname);
}

// PubChem records that came back without their counter-ions (sodium and
// calcium salts: a record of dummy atoms) or with hydrogen halides instead
// of the halides.
TEST(SybylSalts, PubchemSaltsReadBackAsWritten)
{
    const std::string in = hxtest::fixture("formats/fixtures/pubchem_salts.sdf");
    ASSERT_FALSE(in.empty());
    const hxtest::result models = hxtest::run("halvex -d wh", in);
    for (const char *fmt : {"mol2", "mol"}) roundtrip(models.out, fmt, 12);
}

// A record as far as a file of another program must give it: each heavy
// atom as its element, charge and number of hydrogens, and the total charge.
using shape = std::pair<std::multiset<std::tuple<std::string, int, int>>, int>;

std::map<std::string, shape> shapes(const std::string &sd)
{
    std::map<std::string, shape> out;
    for (const hxtest::sdmol &m : hxtest::sdmols(sd)) {
        std::vector<int> nh(m.sym.size(), 0);
        for (const auto &[ab, order] : m.bo) {
            const size_t a = static_cast<size_t>(ab.first), b = static_cast<size_t>(ab.second);
            if (a >= nh.size() || b >= nh.size()) continue;
            if (m.sym[b] == "H") nh[a] += 1;
            if (m.sym[a] == "H") nh[b] += 1;
        }
        shape &r = out[m.name];
        for (size_t i = 1; i < m.sym.size(); ++i) {
            r.second += m.chg[i];
            if (m.sym[i] != "H") r.first.insert({m.sym[i], m.chg[i], nh[i]});
        }
    }
    return out;
}

std::string shapetext(const shape &r)
{
    std::ostringstream os;
    os << "charge " << r.second << ":";
    for (const auto &[el, ch, h] : r.first)
        os << " " << el << (ch > 0 ? "+" : "") << (ch != 0 ? std::to_string(ch) : "") << "H" << h;
    return os.str();
}

// Open Babel's MOL2 of salts and ions (types, bonds, the charges it states
// in UNITY_ATOM_ATTR), made from the engine's 3D models with hydrogens; an
// amine hydrochloride from an SD that draws its one stereo hydrogen; HCl,
// HBr and two salts given without hydrogens. Each record is named by its
// SMILES and reads as that molecule: sulfite, selenite and arsenite with an
// uncharged centre, a lone halogen as HCl where nothing in the record calls
// for a halide.
TEST(SybylSalts, OpenBabelSaltsReadAsTheirSmiles)
{
    const std::string in = hxtest::fixture("formats/fixtures/obabel_salts.mol2");
    ASSERT_FALSE(in.empty());
    const hxtest::result back = hxtest::run("halvex -i t=mol2 -i xelement -d no3d,wh", in);
    EXPECT_THAT(back.msg, HasSubstr("\n20 record(s) read, 20 converted\n"));
    EXPECT_THAT(back.msg, Not(HasSubstr("ERROR")));
    const std::map<std::string, shape> got = shapes(back.out);
    std::string smiles;
    for (const auto &[name, r] : got) smiles += name + " " + name + "\n";
    const std::map<std::string, shape> want = shapes(hxtest::run("halvex -i t=smiles -d wh", smiles).out);
    ASSERT_EQ(want.size(), got.size());
    for (const auto &[name, r] : got) {
        const auto f = want.find(name);
        ASSERT_NE(f, want.end()) << name;
        EXPECT_EQ(shapetext(r), shapetext(f->second)) << name;
    }
}

// Charges that no SYBYL type holds and the reader cannot give back, each
// named by a warning of the writer: a sulphur of three bonds drawn S(2+)
// beside no anion, lone ions that nothing in their record balances, an ion
// written Du. The record is written all the same. The charge of a nitro
// group beside such a sulphur comes back on the other oxygen: it is not
// lost.
TEST(SybylSalts, ChargesTheTypesCannotHoldAreWarnedOf)
{
    const hxtest::result models =
        hxtest::run("halvex -i t=smiles -d wh",
                    "C[S+2](C)=O dication\n[Cl-] chloride\n[Na+] sodium\n[Na+].[Cl-] salt\n"
                    "C[S+2](=O)c1ccc(cc1)[N+]([O-])=O nitro\n[Mg+2].O.O magnesium\n");
    for (const char *fmt : {"mol2", "mol"}) {
        SCOPED_TRACE(fmt);
        const std::string warn = "WARNING " + std::string(std::string(fmt) == "mol2" ? "wsyb2" : "wsyb") + "(): ";
        const hxtest::result w = hxtest::run(std::string("halvex -d no3d -o t=") + fmt, models.out);
        EXPECT_THAT(w.msg, HasSubstr("\n6 record(s) read, 6 converted\n"));
        EXPECT_THAT(w.msg, HasSubstr(warn + "Charge +2 of atom 2 cannot be held by its SYBYL type S.3\n"));
        EXPECT_THAT(w.msg, HasSubstr(warn + "Charge -1 of atom 1 cannot be held by its SYBYL type Cl\n"));
        EXPECT_THAT(w.msg, HasSubstr(warn + "Charge +1 of atom 1 cannot be held by its SYBYL type Na\n"));
        EXPECT_THAT(w.msg, HasSubstr(warn + "Charge +2 of atom 1 cannot be held by its SYBYL type Du\n"));
        EXPECT_THAT(w.msg, Not(HasSubstr("type O.2")));
        // Six records, five warnings: sodium chloride reads back whole.
        const std::string held = "cannot be held";
        size_t n = 0;
        for (size_t p = w.msg.find(held); p != std::string::npos; p = w.msg.find(held, p + 1)) ++n;
        EXPECT_EQ(n, 5u);
    }
}

// A record without hydrogen atoms is read as if it gave every hydrogen (an
// alcohol given without them is read as the alkoxide): said where that made
// an atom an anion, not where no atom could take a hydrogen (the oxygens of
// a nitro group, written with double bonds). A record that gives some of
// its hydrogens as atoms and leaves the others out (the hydrogen of a
// stereo centre only) is read so too, and says so.
TEST(SybylSalts, ARecordWithoutHydrogenAtomsSaysWhereItsChargesWereEstimated)
{
    static constexpr const char *none = "No hydrogen atoms in the record";
    static constexpr const char *some = "Hydrogen atoms left out of the record";
    const struct {
        const char *smiles;
        int estimated;  // atoms read as anions, 0 for no warning
        const char *says = none;
    } cases[] = {
        {"CCO", 1}, {"OCC(=O)O", 2}, {"ClC(Cl)(Cl)Cl", 0}, {"[Na+].[Cl-]", 0}, {"O=C=O", 0}, {"CC", 0},
        {"C[N+](=O)[O-]", 0}, {"C[N+](C)(C)[O-]", 1}, {"C[C@H](O)CC", 1, some}, {"C[C@H](C(=O)O)N1CCCC1", 1, some},
    };
    for (const auto &c : cases) {
        const std::string line = std::string(c.smiles) + " x\n";
        for (const char *fmt : {"mol2", "mol"}) {
            SCOPED_TRACE(std::string(c.smiles) + " " + fmt);
            const std::string who = std::string(fmt) == "mol2" ? "rsyb2" : "rsyb";
            // Written without hydrogens, as a model given without them is.
            const std::string noh = hxtest::run(std::string("halvex -i t=smiles -o t=") + fmt, line).out;
            const hxtest::result r = hxtest::run(std::string("halvex -d no3d -i t=") + fmt, noh);
            const std::string warning = "WARNING " + who + "(): " + c.says + ": charges of " +
                                        std::to_string(c.estimated) +
                                        " atom(s) estimated as if it gave every hydrogen\n";
            if (c.estimated > 0)
                EXPECT_THAT(r.msg, HasSubstr(warning));
            else
                EXPECT_THAT(r.msg, Not(HasSubstr(" estimated as if")));
            // With its hydrogens the record says nothing of the kind.
            const std::string wh = hxtest::run(std::string("halvex -i t=smiles -d wh -o t=") + fmt, line).out;
            EXPECT_THAT(hxtest::run(std::string("halvex -d no3d -i t=") + fmt, wh).msg,
                        Not(HasSubstr(" estimated as if")));
        }
    }
}

}  // namespace
