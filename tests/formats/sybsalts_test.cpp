// Salts, ions and charge-separated groups through the engine's own MOL2 and
// MOL records: written from 3D models with hydrogens and read back, each
// comes out with the atoms, bonds, hydrogens on each atom and total charge
// it had. Bond orders and the atoms that carry the charges of a delocalised
// group may differ: the SYBYL types cannot say which of equivalent atoms
// carries a charge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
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
    const std::string written = hxtest::run(std::string("halvex -d no3d -o t=") + fmt, models).out;
    const hxtest::result back = hxtest::run(std::string("halvex -d no3d,wh -i t=") + fmt, written);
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

}  // namespace
