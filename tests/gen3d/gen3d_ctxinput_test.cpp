// Conformations of a CTX record are written for the molecule that was
// built: what the record loop changed before the build (fragments removed,
// charges neutralised, hydrogens added) stays changed, and every atom gets
// its own coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"

namespace {

// Bond lengths of the built models, by the elements of the two ends.
double stdlength(std::string a, std::string b)
{
    if (b < a) std::swap(a, b);
    static const std::map<std::string, double> len = {{"CC", 1.53}, {"CO", 1.43}, {"CN", 1.47},
                                                       {"CH", 1.09}, {"HO", 0.96}, {"HN", 1.01}};
    const auto it = len.find(a + b);
    return it == len.end() ? -1.0 : it->second;
}

// Largest deviation of a bond of the record from its length above; 9 for a
// bond between elements without one.
double worstbond(const hxtest::sdrecord &r)
{
    double worst = 0.0;
    for (const hxtest::sdbond &b : r.bonds) {
        const double l = stdlength(r.atoms[static_cast<size_t>(b.a - 1)].el, r.atoms[static_cast<size_t>(b.b - 1)].el);
        worst = std::max(worst, l < 0 ? 9.0 : std::fabs(hxtest::sddist(r, b.a, b.b) - l));
    }
    return worst;
}

std::string elements(const hxtest::sdrecord &r)
{
    std::vector<std::string> v;
    for (const hxtest::sdatom &a : r.atoms) v.push_back(a.el);
    std::sort(v.begin(), v.end());
    std::string s;
    for (const std::string &e : v) s += e + " ";
    return s;
}

struct CtxCase {
    const char *smiles;
    const char *options;
    const char *said;      // what the record loop did
    const char *elements;  // of every model written
};

std::ostream &operator<<(std::ostream &os, const CtxCase &c)
{
    return os << c.smiles << " with " << c.options;
}

class CtxConformations : public ::testing::TestWithParam<CtxCase> {};

TEST_P(CtxConformations, AreWrittenForTheMoleculeThatWasBuilt)
{
    const CtxCase &c = GetParam();
    const std::string ctx = hxtest::run("halvex -i t=smiles -d no3d -o t=ctx", std::string(c.smiles) + " rec\n").out;
    ASSERT_NE(ctx.find(" /ATOMS"), std::string::npos);
    for (const char *out : {"sdf", "ctx"}) {
        SCOPED_TRACE(out);
        const hxtest::result r = hxtest::run(std::string("halvex -i t=ctx -o t=") + out + " -d " + c.options, ctx);
        EXPECT_NE(r.msg.find(c.said), std::string::npos) << r.msg;
        EXPECT_NE(r.msg.find("1 record(s) read, 1 converted\n"), std::string::npos) << r.msg;
        // The CTX output read back as an SD text, its coordinates as written.
        const std::string sd = out == std::string("sdf") ? r.out : hxtest::run("halvex -i t=ctx -d no3d", r.out).out;
        const std::vector<hxtest::sdrecord> models = hxtest::sdrecords(sd);
        ASSERT_GE(models.size(), 1u) << sd;
        for (const hxtest::sdrecord &m : models) {
            EXPECT_EQ(elements(m), c.elements) << m.name;
            EXPECT_LT(worstbond(m), 0.1) << m.name;
        }
        EXPECT_EQ(sd.find("M  CHG"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtxConformations,
    ::testing::Values(CtxCase{"Cl.OCCC1CCCCC1", "rs,rc", "   1 fragment(s) removed\n", "C C C C C C C C O "},
                      CtxCase{"OCCC1CCCC[NH2+]1", "neu,rc", "   1 formal charge(s) neutralized\n",
                              "C C C C C C C H N O "},
                      CtxCase{"OCCC1CCCCC1", "rc,wh", "INFORMATION gen3d(): ",
                              "C C C C C C C C H H H H H H H H H H H H H H H H O "}));

}  // namespace
