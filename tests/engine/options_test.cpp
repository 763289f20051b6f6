// Options: parsing, echo, errors and the per-call reset, through the engine call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/fmtslots.h"
#include "engine/options.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "tests/support/engine_run.h"

namespace {

// The message text of an engine call without input.
std::string echo(const std::string &cmd)
{
    // With empty input no record is processed, so the message holds just the header, the echo of
    // the options and the closing counts.
    return hxtest::run(cmd, "").msg;
}

// From "\nOptions:\n" up to the blank line that ends the echo.
std::string optionecho(const std::string &msg)
{
    // If the heading is missing, a is npos and the substr below throws, which fails the test
    // instead of comparing some other part of the message.
    size_t a = msg.find("\nOptions:\n");
    // With no options in force the newline that ends the heading is also the first of the pair
    // searched for, so the result is "\nOptions:\n\n". The 2 added below keeps both newlines in
    // the result.
    size_t b = msg.find("\n\n", a + 1);
    return msg.substr(a, b - a + 2);
}

// Date and time stand here as literal letters, so the header can be compared as fixed text.
const char *const stamp = "halvex     3.10 0090  09.03.2004  WinNT     DD. MM. YYYY hh:mm  IBM/PC\n\n";

// The torsion angle library line is printed by the first engine call of a process and not by later
// ones, so this test has to make that first call itself.
TEST(Options, DefaultCallEchoesHeaderFormatsAndFirstCallLines)
{
    const std::string msg = echo("halvex");
    const std::string expected = std::string("HALVEX API\n") + stamp +
                                 "Input file type  MDL SDFile\n"
                                 "Output file type MDL SDFile\n"
                                 "\nOptions:\n"
                                 "\n"
                                 "Standard values, version 3.0 Mar. 18, 2001 \n"
                                 "Ring templates, version 3.0 Mar. 18, 2001 \n"
                                 "Torsion angle library:\n";
    // Only the start of the message is compared exactly, because the elapsed time near its end
    // differs from run to run.
    EXPECT_EQ(msg.substr(0, expected.size()), expected);
    EXPECT_NE(msg.find("\n0 record(s) read, 0 converted\n   Totally elapsed time: "), std::string::npos);
}

// One command line and the lines it must echo, each ending in a newline, without the heading and
// the closing blank line, which the test adds.
struct EchoCase {
    const char *cmd;
    const char *echo;
};

// GoogleTest prints a parameter through this operator, so a failing case is shown by its command
// line rather than as raw bytes.
std::ostream &operator<<(std::ostream &os, const EchoCase &c)
{
    return os << c.cmd;
}

class OptionEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(OptionEcho, EchoesTheOptionsInForce)
{
    // The echo is compared as a whole: an option that switches on something unasked fails its case
    // just as a missing line does.
    EXPECT_EQ(optionecho(echo(GetParam().cmd)), std::string("\nOptions:\n") + GetParam().echo + "\n");
}

// The echo follows an order of its own, not that of the command line: rso=2 comes last but one
// group in its command yet is echoed before the energy window. Plain rc shows the defaults 10 and
// 30.0, and mc=5 turns on multiple ring conformations without rc. The same word, names, echoes a
// conformer count or an isomer count depending on the options beside it.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionEcho,
    ::testing::Values(
        EchoCase{"halvex -d wh,rs,neu", "   Writing added hydrogen atoms\n   Removing small fragments\n"
                                        "   Neutralizing formal charges\n"},
        EchoCase{"halvex -dwh", "   Writing added hydrogen atoms\n"},
        EchoCase{"halvex -# nh", "   Suppressing addition of implicit hydrogen atoms\n"},
        EchoCase{"halvex -d ow,amide,no3d,wb,r2d,ori,newtypes,3dst",
                 "   Overriding wedges at stereo centers\n   Preserving amide configuration in input\n"
                 "   Suppressing 3D generation\n   Writing records having bad contacts\n"
                 "   Removing 2D records from the output\n"
                 "   Orienting 3D structure according to moments of inertia\n   Generating new atom types\n"
                 "   Calculating stereodescriptors from given 3D structure\n"},
        EchoCase{"halvex -d rc", "   Generating multiple ring conformations\n"
                                 "      Generating max. 10 ring conformations\n"
                                 "      Applying an energy window of 30.0 kJ/mol\n"},
        EchoCase{"halvex -d mc=5,sc,flapn,de=12.5,timeout=900,names,ringatom=3,symoff -# rso=2,rms=0.5,reverseconf",
                 "   Generating multiple ring conformations\n"
                 "      Generating max. 5 ring conformations\n"
                 "      Generating ring conformations simultaneously\n"
                 "      Inverting flappy ring nitrogens\n"
                 "      Generating conformations only for ring system 2\n"
                 "      Applying an energy window of 12.5 kJ/mol\n"
                 "      Setting timeout for ring CA to 900 ms\n"
                 "      Setting RMS for similar conformations to 0.50 A\n"
                 "      Adding conformer count to names\n"
                 "      Generating conformers only for ring system denoted by atom 3\n"
                 "      Switching symmetry check for conformations off\n"
                 "   Forcing reverse output of multiple conformations\n"},
        EchoCase{"halvex -d stergen,msc=6,msi=8,preserve,names",
                 "   Generating stereo isomers\n      Maximum stereo centers: 6\n"
                 "      Maximum stereo isomers: 8\n      Preserving pre-defined configurations\n"
                 "      Adding isomer count to names\n"},
        EchoCase{"halvex -# sanpyr,allster", "   Setting geometry of sulfonamide nitrogens to pyramidal\n"
                                             "   Calculating stereodescriptors for all sp3 centers\n"}));

// The one word flexx sets both file types, although neither -i nor -o is given, and it raises the
// number of ring conformations from the default 10 to 25.
TEST(Options, FlexxSetsItsDefaultsAndMol2)
{
    const std::string msg = echo("halvex -d flexx");
    EXPECT_NE(msg.find("Input file type  SYBYL MOL2\nOutput file type SYBYL MOL2\n"), std::string::npos);
    EXPECT_NE(optionecho(msg).find("   Setting FlexX restrictions and defaults\n"
                                   "   Suppressing addition of implicit hydrogen atoms\n"
                                   "   Generating multiple ring conformations\n"
                                   "      Generating max. 25 ring conformations\n"
                                   "      Applying an energy window of 30.0 kJ/mol\n"
                                   "      Setting timeout for ring CA to 30000 ms\n"),
              std::string::npos);
    // cachemax is four times the number of ring conformations: 4 * 25 = 100. The test of the range
    // ends below shows the same ratio for its largest mc.
    EXPECT_EQ(hx::drvopt.cachemax, 100);
}

// The calls run one after another in one process, so they also show that a range is not carried
// over: after f=2,t=3 a call with t=7 alone starts without a first record.
TEST(Options, FormatNamesAreCaseInsensitiveAndRangesEcho)
{
    std::string msg = echo("halvex -i t=SMILES -o t=Mol2 -n f=5");
    EXPECT_NE(msg.find("Input file type  SMILES\nOutput file type SYBYL MOL2\nProcessing from record 5\n"),
              std::string::npos);
    EXPECT_EQ(hx::genopt.intype, 5);
    msg = echo("halvex -n f=2,t=3");
    EXPECT_NE(msg.find("Processing records 2-3\n"), std::string::npos);
    msg = echo("halvex -n t=7");
    EXPECT_NE(msg.find("Processing to record 7\n"), std::string::npos);
    msg = echo("halvex -n n=4");
    EXPECT_NE(msg.find("Processing record 4\n"), std::string::npos);
}

TEST(Options, FormatSetupEchoes)
{
    std::string msg = echo("halvex -i t=mol2 -o t=mol2,nodummies,m2l,noccat,fcharges,gold,xelement -# checkn");
    EXPECT_NE(msg.find("Input file type  SYBYL MOL2\nOutput file type SYBYL MOL2\n"
                       "   Suppressing records with dummy atoms\n   Using isotopic mass as atom label\n"
                       "   Suppressing automatic C.cat generation\n"
                       "   Writing formal charges into the partial charges column\n"
                       "   Checking N.3 vs. N.pl3 from 3D coordinates\n   GOLD atom type tweaks\n"
                       "   Writing extra elements\n"),
              std::string::npos);
    // No group id is given here, so 63 is the value in force without one.
    msg = echo("halvex -o t=cif");
    EXPECT_NE(msg.find("Output file type CIF (CCP4 MON_LIB)\n   Starting with group id. 63\n"), std::string::npos);
    msg = echo("halvex -o t=pdb,pdbatom,resnam=LIG,resno=7,keepnames");
    EXPECT_NE(msg.find("Output file type PDB\n   Replacing HETATM by ATOM\n   Using residue name LIG\n"
                       "   Using residue number 7\n   Keeping atom names from the input file\n"),
              std::string::npos);
    msg = echo("halvex -i sdfi2n=ID,sdfict,expandapo");
    EXPECT_NE(msg.find("Input file type  MDL SDFile\n   Copying data item <ID> to name\n"
                       "   Ignoring double bond configurations\n   Expanding APO's\n"),
              std::string::npos);
}

// A command line that must fail and its message, up to and including the newline; the test appends
// the help hint that follows it.
struct ErrorCase {
    const char *cmd;
    const char *message;
};

std::ostream &operator<<(std::ostream &os, const ErrorCase &c)
{
    return os << c.cmd;
}

class OptionError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OptionError, EndsWithItsMessageAndExitCode1)
{
    // The hint must come directly after the message, so further output between the two would fail
    // the case.
    const std::string expected = std::string(GetParam().message) + "Type \"halvex -h\" for online help\n";
    // The engine ends the process on an option error. EXPECT_EXIT makes the call in a child
    // process, so the test program survives and the options set by the failed call do not reach
    // later tests.
    EXPECT_EXIT(hxtest::run(GetParam().cmd, ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr(expected));
}

// A missing value and a bad value are told apart: mc and mc= both count as having no value, while
// mc=0 has one that is refused when it is handled. A format known for output only, such as pdb, is
// refused for -i in the same way as the unknown xyz.
INSTANTIATE_TEST_SUITE_P(
    Messages, OptionError,
    ::testing::Values(
        ErrorCase{"halvex -d wh,xx", "ERROR options(): Illegal argument \"xx\" for option -d\n"},
        ErrorCase{"halvex -d mc", "ERROR options(): argument \"mc\" of option -d without value\n"},
        ErrorCase{"halvex -d mc=", "ERROR options(): argument \"mc=\" of option -d without value\n"},
        ErrorCase{"halvex -d mc=0", "ERROR options(): Handling argument \"mc=0\" of option -d\n"},
        ErrorCase{"halvex -n n=0", "ERROR options(): Handling argument \"n=0\" of option -n\n"},
        ErrorCase{"halvex -o t=xyz", "ERROR options(): Handling argument \"t=xyz\" of option -o\n"},
        ErrorCase{"halvex -i t=pdb", "ERROR options(): Handling argument \"t=pdb\" of option -i\n"},
        ErrorCase{"halvex -x", "ERROR options(): Illegal option -x\n"},
        ErrorCase{"halvex -", "ERROR options(): Illegal option -\n"},
        ErrorCase{"halvex -d", "ERROR options(): Illegal option -d\n"},
        ErrorCase{"halvex -vx", "ERROR options(): Illegal option -vx\n"},
        ErrorCase{"halvex -h q", "ERROR options(): Illegal help option q\n"},
        // Characters before the letter are passed over, the value still starts
        // at the third character of the word.
        ErrorCase{"halvex -Xdno3d", "ERROR options(): Illegal argument \"dno3d\" for option -d\n"}));

// Numeric values: a whole number in the range of the suboption, else the
// option error. Values out of range used to run with every record failing,
// or counted as converted, or overflowing what is made of them.
class NumericValue : public ::testing::TestWithParam<const char *> {};

TEST_P(NumericValue, OutOfRangeOrNoNumberIsTheOptionError)
{
    // The item is the last of the command line, the option the last letter.
    const std::string cmd = GetParam();
    // In "halvex -d rc,mc=5abc" the last separator is the comma, which gives "mc=5abc"; in "halvex
    // -n f=5abc" it is the space, which gives "f=5abc". A new case must therefore put the value
    // under test last.
    const std::string item = cmd.substr(cmd.find_last_of(" ,") + 1);
    // The search needs the space before the minus sign, so in "halvex -d rc,mc=-3" it finds " -d"
    // and not the sign of the value. The letter is two places further on.
    const char letter = cmd[cmd.rfind(" -") + 2];
    EXPECT_EXIT(hxtest::run(cmd, ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR options(): Handling argument \"" + item + "\" of option -" + letter +
                                     "\nType \"halvex -h\" for online help\n"));
}

// Many values lie just past an end of their range: 536870912 is one more than the largest mc,
// 2147483648 one more than a 32-bit int holds, and 1e39 is beyond a float. Residue numbers must
// fit four characters, so 10000 and -1000 are both refused. Trailing letters as in 5abc or 7x make
// the whole value bad rather than being cut off.
INSTANTIATE_TEST_SUITE_P(
    Values, NumericValue,
    ::testing::Values("halvex -d rc,mc=536870912", "halvex -d rc,mc=5abc", "halvex -d rc,mc=-3", "halvex -d rc,de=abc",
                      "halvex -d rc,de=nan", "halvex -d rc,de=inf", "halvex -d rc,de=-1", "halvex -d rc,de=1e39",
                      "halvex -d rc,timeout=-1", "halvex -d rc,timeout=0", "halvex -d rc,timeout=abc",
                      "halvex -d rc,timeout=99999999999999999999", "halvex -d stergen,msc=-1", "halvex -d stergen,msc=0",
                      "halvex -d stergen,msc=2147483648", "halvex -d stergen,msc=nan", "halvex -d stergen,msi=0",
                      "halvex -d stergen,msi=abc", "halvex -d stergen,msi=2147483648", "halvex -d rc,ringatom=-1",
                      "halvex -d rc,ringatom=abc", "halvex -d rc,ringatom=1.5", "halvex -# rso=-1",
                      "halvex -# rms=nan", "halvex -# rms=-0.1", "halvex -# rms=abc", "halvex -o t=dic,dicid=-1",
                      "halvex -o t=dic,dicid=100", "halvex -o t=dic,dicid=abc", "halvex -o t=pdb,resno=12345",
                      "halvex -o t=pdb,resno=10000", "halvex -o t=pdb,resno=-1000", "halvex -o t=pdb,resno=7x",
                      "halvex -n f=5abc", "halvex -n t=99999999999999999999"));

// These are the accepted counterparts of the refused values above. A range that is changed needs
// both lists changed, one for the last value that passes and one for the first that doesn't.
TEST(Options, NumericValuesAtTheEndsOfTheirRanges)
{
    hxtest::run("halvex -d rc,mc=536870911,de=1e38,timeout=9223372036854775807,ringatom=0 "
                "-d stergen,msc=2147483647,msi=2147483647 -# rms=1e38,rso=0 -o t=pdb,resno=9999",
                "");
    EXPECT_EQ(hx::drvopt.mc, 536870911);
    // The largest mc is the last one whose fourfold still fits a 32-bit int: 4 * 536870911 =
    // 2147483644, while 536870912 would give 2147483648 and overflow.
    EXPECT_EQ(hx::drvopt.cachemax, 2147483644);
    EXPECT_EQ(hx::drvopt.de, 1e38f);
    EXPECT_EQ(hx::drvopt.timeout, 9223372036854775807L);
    EXPECT_EQ(hx::msc, 2147483647);
    EXPECT_EQ(hx::msi, 2147483647);
    EXPECT_EQ(hx::drvopt.rms, 1e38f);
    EXPECT_EQ(hx::wresno, 9999);
    // The lower ends differ: de, rms and dicid may be 0, whereas mc, timeout, msc and msi start at
    // 1.
    hxtest::run("halvex -d rc,mc=1,de=0,timeout=1,ringatom=7 -d stergen,msc=1,msi=1 -# rms=0 -o t=dic,dicid=0", "");
    EXPECT_EQ(hx::drvopt.mc, 1);
    EXPECT_EQ(hx::drvopt.de, 0.0f);
    EXPECT_EQ(hx::drvopt.timeout, 1);
    EXPECT_EQ(hx::drvopt.ringatom, 7);
    EXPECT_EQ(hx::msc, 1);
    EXPECT_EQ(hx::msi, 1);
    EXPECT_EQ(hx::wdicid, 0);
    // The lower end of the residue number has its own call, since one call holds a single value
    // for it.
    hxtest::run("halvex -o t=pdb,resno=-999", "");
    EXPECT_EQ(hx::wresno, -999);
}


TEST(Options, ValuesBeyondTheirBuffersAreRefused)
{
    const std::string item = "sdfi2n=" + std::string(80, '7');
    EXPECT_EXIT(hxtest::run("halvex -i " + item, ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR options(): Handling argument \"" + item + "\" of option -i\n"));
    // The length is checked before the words of the list are looked up; otherwise this list would
    // be reported as an illegal argument.
    const std::string list(1100, 'a');
    EXPECT_EXIT(hxtest::run("halvex -d " + list, ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR options(): Value list of option -d longer than 1023 characters\n"));
    // The program word and 1100 further words make 1101, past the limit of 1024. The limit is
    // reported before the words are judged as options.
    std::string many = "halvex";
    for (int i = 0; i < 1100; ++i) many += " -@";
    EXPECT_EXIT(hxtest::run(many, ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR: More than 1024 words on the command line\n"));
}

TEST(Options, FileNamesAreRefusedByTheEngineCall)
{
    // The two calls differ in whether options precede the file name. Between them they check the
    // start and the end of the error text, leaving out the source line number, which would change
    // with edits.
    EXPECT_EXIT(hxtest::run("halvex -d no3d in.sdf", ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR in file halvex31, line"));
    EXPECT_EXIT(hxtest::run("halvex in.sdf", ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Filenames not allowed in the API version\n   exiting...\n"));
    // A word starting with "--" ends the options and is the first remaining word.
    EXPECT_EXIT(hxtest::run("halvex -d no3d --", ""), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Filenames not allowed in the API version\n"));
}

TEST(Options, EveryCallStartsFromTheDefaultsButKeepsStereoLimits)
{
    // The count is taken relative to this value, because ncalls runs on over the whole process.
    // The torsion library check below still needs the first call here to be the first engine call
    // of its process.
    const int before = hx::ncalls;  // the calls of earlier tests in this process
    hxtest::result first = hxtest::run("halvex -d wh,rc,no3d,msc=7,msi=3 -n f=2", "");
    EXPECT_EQ(hx::drvopt.rc, 1);
    EXPECT_EQ(hx::genopt.recf, 2);
    EXPECT_NE(first.msg.find("Torsion angle library:\n"), std::string::npos);
    hxtest::result second = hxtest::run("halvex -d stergen", "");
    EXPECT_EQ(hx::ncalls, before + 2);
    // The second call gives only stergen, so what the first one set for rc, no3d and the record
    // range must be back at its default, and mc must read 10.
    EXPECT_EQ(hx::drvopt.rc, 0);
    EXPECT_EQ(hx::drvopt.nowh, 1);
    EXPECT_EQ(hx::drvopt.no3d, 0);
    EXPECT_EQ(hx::genopt.recf, 0);
    EXPECT_EQ(hx::drvopt.mc, 10);
    // The first-call lines are not printed again; stereo limits stay in force.
    EXPECT_EQ(second.msg.find("Torsion angle library:"), std::string::npos);
    // The second call names neither limit, so 7 and 3 can only come from the first. Code that
    // relies on the default limits must set them itself after such a call.
    EXPECT_NE(second.msg.find("      Maximum stereo centers: 7\n      Maximum stereo isomers: 3\n"),
              std::string::npos);
}

// The second call gives no residue name and still has LIG, so a writer value stays set until
// something replaces it. A test that expects a writer's default can therefore depend on the calls
// made before it in the same process.
TEST(Options, WriterValuesOutliveTheCall)
{
    hxtest::run("halvex -o t=pdb,resnam=LIG", "");
    hxtest::run("halvex -o t=pdb", "");
    EXPECT_STREQ(hx::wresnam, "LIG");
}

}  // namespace
