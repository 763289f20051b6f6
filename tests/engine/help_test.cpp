// Help, manual page and version line of the halvex command.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_run.h"

namespace {

// Both streams are compared whole, so an extra line on either one fails the test. The exit code is
// 1 although nothing went wrong, as it is for -h, while -m gives 0.
TEST(Help, VersionLineGoesToStderrWithExitCode1)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-v", "", out, err), 1);
    EXPECT_EQ(err, "halvex 3.10 0090  09.03.2004\n");
    EXPECT_EQ(out, "");
}

TEST(Help, ShortHelpListsOnlyTheTitles)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-h", "", out, err), 1);
    // Only the two ends of the short help are pinned: this closing part and, further down, the
    // NAME heading. The text between them may change without failing the test.
    const std::string tail =
        "       Example: halvex -n f=42,t=43 < in > out\n\n"
        "       -i - Input file\n       -o - Output file\n       -t - Trace\n       -n - Record number\n"
        "       -d - HALVEX driver options\n"
        "       -v - Version\n       -h - This help\n"
        "       -h <o> | all - Details for option <o> or for all options.\n"
        "       -m - write man page to stdout\n\n";
    // The sizes are unsigned: with a shorter err the subtraction below would wrap around and
    // substr would throw, so the test stops here first.
    ASSERT_GE(err.size(), tail.size());
    EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
    // Started at 0, rfind can match at index 0 alone, which makes this a prefix test.
    EXPECT_EQ(err.rfind("\nNAME\n       halvex - 3D Structure Generator\n", 0), 0u);
}

TEST(Help, AllListsEveryVisibleSuboptionButNotTheHiddenRow)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-h all", "", out, err), 1);
    // Title and suboptions are matched as one string, which pins their order too. The output list
    // names 14 formats and the input list below 8; pdb, for one, can be written but not read.
    EXPECT_NE(err.find("       -o - Output file\n           t=<value> - File type (sdf, rdf, mol, mol2, pdb, ctx, "
                       "mmod, mae, top, par, odb, cif, dic, dyana)\n           a - Append output to output file\n"),
              std::string::npos);
    EXPECT_NE(err.find("           t=<value> - File type (sdf, rdf, smiles, mol2, mol, ctx, mmod, mae)\n"),
              std::string::npos);
    EXPECT_NE(err.find("           wh - Write added hydrogen atoms\n"), std::string::npos);
    EXPECT_NE(err.find("           tracefile=<value> - Set tracefile name to <value>\n"), std::string::npos);
    EXPECT_EQ(err.find("smilesname"), std::string::npos);
    EXPECT_EQ(err.find("Hidden options"), std::string::npos);
}

TEST(Help, LetterSelectsOneRow)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-h d", "", out, err), 1);
    EXPECT_NE(err.find("       -d - HALVEX driver options\n           wh - Write added hydrogen atoms\n"),
              std::string::npos);
    EXPECT_EQ(err.find("Append output"), std::string::npos);
    // In a shell, an unquoted # at the start of a word begins a comment, hence the quotes. Asking
    // for the row by its letter shows it, although -h all leaves it out.
    EXPECT_EQ(hxtest::runcommand("-h '#'", "", out, err), 1);
    EXPECT_NE(err.find("       -# - Hidden options\n           r - Trace rings\n"), std::string::npos);
    EXPECT_NE(err.find("           rso=<value> - Ring system only: CA for ring system <value> only\n"),
              std::string::npos);
}

TEST(Help, ManualPageIsTroffOnStdoutWithExitCode0)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-m", "", out, err), 0);
    EXPECT_EQ(out.rfind(".TH halvex 1 \"09.03.2004\"\n.SH NAME\nhalvex \\- 3D Structure Generator\n", 0), 0u);
    EXPECT_NE(out.find(".SH SYNOPSIS\n.B halvex [options] [infile [outfile]]\n.SH DESCRIPTION\n"
                       "HALVEX is a fast and automatic 2D-to-3D converter which is\n"),
              std::string::npos);
    EXPECT_NE(out.find(".TP 4\n.B -d - HALVEX driver options\n.IP \"\" 4\n.B wh\n- Write added hydrogen atoms\n"),
              std::string::npos);
    EXPECT_NE(out.find(".IP \"\" 4\n.B mc=<value>\n- Set maximum number"), std::string::npos);
    EXPECT_EQ(out.find("Hidden"), std::string::npos);
    EXPECT_EQ(out.find("Trace rings"), std::string::npos);
    EXPECT_NE(out.find(".TP 4\n.B -m - write man page to stdout\n.SH AUTHOR\n.PP\n"), std::string::npos);
}

// A path with directory parts is replaced by the default name with a warning, and the run still
// ends with 0.
TEST(TraceFile, DefaultNameFromProgramWordAndRefusedPaths)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-t tracefile=../x.trc -d no3d", "", out, err), 0);
    EXPECT_NE(err.find("WARNING ioopen(): Trace file name ../x.trc is not a plain file name, using halvex.trc\n"),
              std::string::npos);
}

}  // namespace
