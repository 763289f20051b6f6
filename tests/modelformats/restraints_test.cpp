// The restraint libraries without a public reader (XPLOR, O, PROTIN, DYANA)
// held against the SD and PDB records of the same models by
// tests/modelformats/restraint_check.py: names defined, types with their
// MASS and NONBONDED lines once, bonds and measured values of the model,
// fixed columns, DYANA tree numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/mol.h"
#include "modelformats/restraints.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct CheckCase {
    const char *cmdline;  // without the output format
    std::string input;
};

class RestraintCheck : public ::testing::TestWithParam<int> {};

TEST_P(RestraintCheck, NamesTypesBondsAndMeasuredValuesOfTheModel)
{
    const CheckCase cases[] = {
        {"halvex -d no3d", hxtest::fixture("modelformats/data/platinum_sample.sdf")},
        {"halvex -i t=smiles -d wh",
         "CCO ethanol\nCC(=O)NC nma\nc1ccc2[nH]ccc2c1 indole\nC[C@H](N)C(=O)O alanine\nC1CCCCC1 cyclohexane\n"
         "FC(F)(F)c1ccc(Cl)cc1Br halo\nO=C1CC[C@@H](C(=O)N)N1 pyroglutamide\n"},
    };
    const CheckCase &c = cases[GetParam()];
    std::string counts;
    std::vector<std::pair<std::string, std::string>> files;
    for (const char *fmt : {"sdf", "pdb", "top", "par", "odb", "dic", "dyana"}) {
        const hxtest::result r = hxtest::run(std::string(c.cmdline) + " -o t=" + fmt, c.input);
        if (counts.empty()) counts = hxtest::counts(r.msg);
        EXPECT_EQ(hxtest::counts(r.msg), counts) << fmt;
        EXPECT_THAT(r.msg, Not(HasSubstr("ERROR"))) << fmt;
        files.emplace_back(std::string("m.") + fmt, r.out);
    }
    int status = 0;
    const std::string report = hxtest::checkfolder("tests/modelformats/restraint_check.py", files, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, HasSubstr(" checked, 0 problems\n"));
}

INSTANTIATE_TEST_SUITE_P(Sets, RestraintCheck, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int> &i) {
    return std::string(i.param == 0 ? "Platinum" : "Models");
});

TEST(RestraintWriters, RecordsWithout3DCoordinatesAreRefused)
{
    // Restraints are measured on a 3D model: a record without one is
    // refused with a message and counts as failed, as in the PDB writer.
    const struct {
        const char *format, *writer;
    } cases[] = {{"cif", "wdic2"}, {"top", "wxtop"}, {"par", "wxpar"},
                 {"odb", "wodb"},  {"dic", "wdic"},  {"dyana", "wdyana"}};
    for (const auto &c : cases) {
        const hxtest::result r =
            hxtest::run(std::string("halvex -i t=smiles -d no3d -o t=") + c.format, "CCO e\nCC f\n");
        EXPECT_EQ(r.out, "") << c.format;
        EXPECT_THAT(r.msg, HasSubstr(std::string("\nERROR ") + c.writer + "(): No 3D coordinates, record not written\n"))
            << c.format;
        EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 0 converted") << c.format;
    }
}

TEST(PlaneParts, LargerGroupsShareThreeAtomsOffOneLine)
{
    // 20 atoms in the plane z = 0; atoms 1, 2 and 3 on one line, so atom 4
    // ties the parts together with 1 and 2.
    hx::curmol = hx::core::newmol(20);
    hx::curmol->nat = 20;
    hx::xyz.assign(20, hx::vec3{});
    std::vector<int> g;
    for (int i = 1; i <= 20; ++i) {
        hx::xyz[static_cast<size_t>(i - 1)] = i <= 3 ? hx::vec3{1.0 * i, 0.0, 0.0} : hx::vec3{1.0 * i, 1.0 * (i % 3), 0.0};
        g.push_back(i);
    }
    const auto parts = hx::modelformats::planeparts(g, 16);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (std::vector<int>{1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(parts[1], (std::vector<int>{1, 2, 4, 17, 18, 19, 20}));
    EXPECT_EQ(hx::modelformats::planeparts({1, 2, 3}, 16).size(), 1u);
    hx::core::freemol(hx::curmol);
    hx::curmol = nullptr;
    hx::xyz.clear();
}

}  // namespace
