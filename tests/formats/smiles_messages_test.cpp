// Every numbered SMILES error and warning: its exact text, the (sub)string it
// shows and the caret column, through the engine call on one-line inputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One message block: "ERROR smilesct(): text" or "WARNING ...", the shown
// text and the caret under column col.
std::string block(const char *kind, const char *text, const std::string &shown, int col)
{
    return std::string(kind) + " smilesct(): " + text + "\n   " + shown + "\n   " + std::string(col, ' ') + "^\n";
}

struct msgcase {
    const char *smiles;
    const char *kind;   // "ERROR" or "WARNING"
    int number;         // message number, for the test name
    const char *text;
    const char *shown;  // nullptr: the whole SMILES
    int col;
    bool usable;        // the record is read (warnings) or discarded (errors)
};

const msgcase cases[] = {
    {"CC(C%)C", "ERROR", 0, "Reading branch", nullptr, 2, false},
    {"CC)C", "ERROR", 1, "General error while interpreting this character", nullptr, 2, false},
    {"=CC", "ERROR", 1, "General error while interpreting this character", nullptr, 0, false},
    {"C.1CC1", "ERROR", 1, "General error while interpreting this character", nullptr, 2, false},
    {"CNa", "ERROR", 2, "Unknown element", nullptr, 1, false},
    {"C[Xx]", "ERROR", 2, "Unknown element", nullptr, 2, false},
    {"C[*]", "ERROR", 2, "Unknown element", nullptr, 2, false},
    {"CC(C", "ERROR", 3, "Too many ('s", nullptr, 2, false},
    {"C12CC12", "ERROR", 4, "Closing ring", nullptr, 6, false},
    {"CC11", "ERROR", 4, "Closing ring", nullptr, 3, false},
    {"C(C)(C)(C)(C)(C)(C)C", "ERROR", 5, "Valency problem making a new bond", nullptr, 19, false},
    {"C(C)(C)(C)(C)[CH7]", "ERROR", 5, "Valency problem making a new bond", nullptr, 13, false},
    {"CC(C)(C)(C)(C)(C)1", "ERROR", 5, "Valency problem making a new bond", nullptr, 17, false},
    {"C[CH4", "ERROR", 6, "Too many ['s", nullptr, 1, false},
    {"C[C%]", "ERROR", 7, "Reading bracketed atom", nullptr, 3, false},
    {"[CH4:1]", "ERROR", 7, "Reading bracketed atom", nullptr, 4, false},
    {"c1cccc1", "ERROR", 8, "Generating Kekule structure for an aromatic system", nullptr, 7, false},
    {"C{x}", "ERROR", 11, "Reading atomic charge qualifier", nullptr, 2, false},
    {"C{+x}", "ERROR", 11, "Reading atomic charge qualifier", nullptr, 3, false},
    {"C{+", "ERROR", 12, "Too many {'s", nullptr, 1, false},
    {"C[C@XY]", "ERROR", 13, "Unknown stereo class", "@XY]", 1, false},
    {"CC(1)C", "ERROR", 15, "Ring closure label not following immediately the atomic symbol", "1", 0, false},
    {"C=1CCCCC#1", "ERROR", 16, "Conflicting ring closure bond types", nullptr, 9, false},
    {"F[C@]Cl", "ERROR", 17, "Chiral center has wrong connectivity", nullptr, 2, false},
    {"C[+]", "ERROR", 18, "Expecting atomic symbol", nullptr, 2, false},
    {"C[13]", "ERROR", 18, "Expecting atomic symbol", nullptr, 4, false},
    {"F/C(\\Cl)=C/F", "ERROR", 20, "Inconsistent EZ specification", nullptr, 2, false},
    {"C[0C]", "ERROR", 21, "Isotopic mass error", nullptr, 2, false},
    {"C[1000C]", "ERROR", 21, "Isotopic mass error", nullptr, 2, false},
    {"C[S@TB3](F)(F)(F)(F)F", "ERROR", 22, "Stereo permutation not implemented", nullptr, 2, false},
    {"C[S@OH7](F)(F)(F)(F)F", "ERROR", 22, "Stereo permutation not implemented", nullptr, 2, false},
    {"C[S@QP3](F)(F)(F)F", "ERROR", 22, "Stereo permutation not implemented", nullptr, 2, false},
    {"C{+}", "WARNING", 0, "Non-standard formal charge qualifier in curly brackets", nullptr, 1, true},
    {"CC(C)(C)(C)C", "WARNING", 1, "Unnormal valence state", nullptr, 1, true},
    {"CC1CC", "WARNING", 2, "Un-paired label--inserting APO", nullptr, 2, true},
    {"F[C@H2]Cl", "WARNING", 7, "Ignoring chirality at atom with more than one H", nullptr, 2, true},
    {"CC=C/F", "WARNING", 8, "Incomplete EZ specification--ignored", nullptr, 3, true},
    {"F/C=CC", "WARNING", 8, "Incomplete EZ specification--ignored", nullptr, 2, true},
    {"CC(C)1CC1", "WARNING", 9, "Label following branch", nullptr, 5, true},
};

void PrintTo(const msgcase &c, std::ostream *os)
{
    *os << c.kind << ' ' << c.number << " on " << c.smiles;
}

class SmilesMessage : public ::testing::TestWithParam<msgcase> {};

TEST_P(SmilesMessage, TextShownAndCaret)
{
    const msgcase &c = GetParam();
    // A good record follows: a bad line must not disturb the next one.
    const hxtest::result r = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -d no3d", std::string(c.smiles) + " first\nCCO next\n");
    const std::string shown = c.shown != nullptr ? c.shown : c.smiles;
    EXPECT_THAT(r.msg, HasSubstr(block(c.kind, c.text, shown, c.col)));
    if (c.usable) {
        EXPECT_THAT(r.msg, HasSubstr("*** RECORD no.:  1 read"));
        EXPECT_THAT(r.msg, HasSubstr("   Name first\n"));
        EXPECT_THAT(r.msg, Not(HasSubstr("ERROR smilesct()")));
    } else {
        EXPECT_THAT(r.msg, HasSubstr("### RECORD no.:  1 discarded"));
    }
    EXPECT_THAT(r.msg, HasSubstr("*** RECORD no.:  2 read ***********************\n   Name next\n"));
}

std::string casename(const ::testing::TestParamInfo<msgcase> &info)
{
    return std::string(info.param.kind) + std::to_string(info.param.number) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(AllNumbered, SmilesMessage, ::testing::ValuesIn(cases), casename);

// A failure inside nested branches is reported at every level, each with its
// own substring and the caret under that level's opening parenthesis.
TEST(SmilesMessages, NestedBranchFailureReportsEveryLevel)
{
    const hxtest::result r = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -d no3d", "CC(CC(C%)N)O\n");
    EXPECT_THAT(r.msg, HasSubstr(block("ERROR", "General error while interpreting this character", "C%", 1) +
                                 block("ERROR", "Reading branch", "CC(C%)N", 2) +
                                 block("ERROR", "Reading branch", "CC(CC(C%)N)O", 2)));
}

// The errors found after the parse show the whole SMILES and point at the
// atom, wherever it stood in branches.
TEST(SmilesMessages, PostParseErrorsPointIntoTheWholeSmiles)
{
    const hxtest::result r = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -d no3d", "CC(C(F[C@]Cl))C\n");
    EXPECT_THAT(r.msg, HasSubstr(block("ERROR", "Chiral center has wrong connectivity", "CC(C(F[C@]Cl))C", 7)));
}

// Branches nested deeper than the parser takes are refused like an
// unbalanced parenthesis, at the parenthesis that goes too deep.
TEST(SmilesMessages, TooDeepBranchNesting)
{
    std::string s = "C";
    for (int i = 0; i < 300; ++i) s += "(C";
    for (int i = 0; i < 300; ++i) s += ")";
    const hxtest::result r = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -d no3d", s + "\nCCO\n");
    EXPECT_THAT(r.msg, HasSubstr("ERROR smilesct(): Too many ('s\n"));
    EXPECT_THAT(r.msg, HasSubstr("### RECORD no.:  1 discarded"));
    EXPECT_THAT(r.msg, HasSubstr("*** RECORD no.:  2 read"));
}

}  // namespace
