// Stereoisomers of a CTX record written as CTX: every isomer is a whole
// record, which reads back as one, and holds the configuration the
// enumeration made for it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"

namespace {

// The records of a CTX text, each up to and including its END line,
// without their HISTORY blocks (a stamp of the run that wrote them).
std::vector<std::string> ctxrecords(const std::string &text)
{
    std::vector<std::string> recs;
    std::string cur;
    size_t skip = 0;
    for (size_t p = 0; p < text.size();) {
        size_t e = text.find('\n', p);
        e = e == std::string::npos ? text.size() : e + 1;
        const std::string line = text.substr(p, e - p);
        p = e;
        if (skip > 0) {
            --skip;
        } else if (line.rfind(" /HISTORY", 0) == 0) {
            skip = std::stoul(line.substr(line.size() - 6));
        } else {
            cur += line;
            if (line.rfind(" /END", 0) == 0) {
                recs.push_back(cur);
                cur.clear();
            }
        }
    }
    if (!cur.empty()) recs.push_back(cur);
    return recs;
}

struct IsoCase {
    const char *smiles;
    const char *options;
    size_t isomers;
};

std::ostream &operator<<(std::ostream &os, const IsoCase &c)
{
    return os << c.smiles << " with " << c.options;
}

class CtxIsomers : public ::testing::TestWithParam<IsoCase> {};

TEST_P(CtxIsomers, AreWholeRecordsThatReadBackAsTheIsomersMade)
{
    const IsoCase &c = GetParam();
    const std::string smiles = std::string(c.smiles) + " stg\n";
    const std::string ctx = hxtest::run("halvex -i t=smiles -d no3d -o t=ctx", smiles).out;
    const std::string opts = std::string(" -o t=ctx -d ") + c.options;
    const hxtest::result r = hxtest::run("halvex -i t=ctx" + opts, ctx);
    const std::string counts = "1 record(s) read, " + std::to_string(c.isomers) + " converted\n";
    ASSERT_NE(r.msg.find(counts), std::string::npos) << r.msg;

    // Read back, record by record.
    const hxtest::result back = hxtest::run("halvex -i t=ctx -o t=ctx -d no3d", r.out);
    const std::string all = std::to_string(c.isomers) + " record(s) read, " + std::to_string(c.isomers) + " converted\n";
    EXPECT_NE(back.msg.find(all), std::string::npos) << back.msg;
    // The same records as the isomers the engine makes of the record read
    // from SMILES, each written whole.
    const std::vector<std::string> got = ctxrecords(r.out);
    const std::vector<std::string> made = ctxrecords(hxtest::run("halvex -i t=smiles" + opts, smiles).out);
    ASSERT_EQ(made.size(), c.isomers);
    EXPECT_EQ(got, made);
    for (const std::string &rec : got) EXPECT_NE(rec.find(" /ATOMS"), std::string::npos) << rec;
}

INSTANTIATE_TEST_SUITE_P(Cases, CtxIsomers,
                         ::testing::Values(IsoCase{"CC(O)C(N)C=CC", "stergen,no3d", 8},
                                           IsoCase{"CC(O)C(N)C=CC", "stergen", 8},
                                           // One centre given: the first isomer is not the record read.
                                           IsoCase{"C[C@H](O)C(N)C=CC", "stergen,no3d", 8},
                                           IsoCase{"C[C@@H](O)[C@H](N)/C=C/C", "stergen", 8}));

}  // namespace
