// The programs started with a standard stream closed: no file they open takes
// its place, an input or output that is the closed stream is refused as one
// that cannot be read or written, and lost messages lose nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver/linkhost.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using folder = std::map<std::string, std::string>;

// Runs a shell command in a folder of its own that holds the file in;
// returns its exit code and every file the folder holds afterwards, with its
// text.
int inshell(const std::string &command, const std::string &input, folder &files)
{
    char dir[] = "/tmp/hxstdXXXXXX";
    if (mkdtemp(dir) == nullptr) return -1000;
    const std::string d = dir;
    std::ofstream(d + "/in", std::ios::binary) << input;
    const int st = std::system(("cd " + d + " && " + command).c_str());
    files.clear();
    for (const auto &e : std::filesystem::directory_iterator(d)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        files[e.path().filename().string()] = s.str();
    }
    std::filesystem::remove_all(d);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1000;
}

const std::string halvex = HALVEX_BINARY, hxlink = HXLINK_BINARY;
const std::string smiles = "CCO first\nCCC second\n";
const std::string sdf = hxtest::fixture("driver/data/acyclic.sdf");

// The first two records of the SD fixture as a host sends them, one a line.
std::string hostrecords()
{
    std::string words;
    for (size_t from = 0, k = 0; k < 2; ++k) {
        const size_t end = sdf.find("$$$$\n", from) + 5;
        words += hxtest::hostwords(sdf.substr(from, end - from)) + "\n";
        from = end;
    }
    return words;
}

struct StdCase {
    const char *name;
    std::string command;
    std::string input;
    int code;
    std::vector<std::string> files;  // all the folder holds afterwards
    std::vector<std::pair<std::string, std::string>> holds;     // a file and a text in it
    std::vector<std::pair<std::string, std::string>> holdsnot;  // ... and one not in it
    std::vector<std::string> empty;                             // files that stay empty
};

std::ostream &operator<<(std::ostream &os, const StdCase &c)
{
    return os << c.name;
}

const std::string noout = "ERROR: Can't write standard output: Bad file descriptor\n";
const std::string noin = "ERROR: Can't read standard input: Bad file descriptor\n";
const std::string commerror = "COMMUNICATION ERROR\n";

std::vector<StdCase> cases()
{
    const std::string run = halvex + " -i t=smiles -d no3d";
    return {
        // The output is standard output, and it is closed: refused before
        // the first record, and the records go nowhere else (the trace file
        // used to take its descriptor and receive them).
        {"HalvexOutputOnClosedStandardOutput", run + " < in >&- 2> err", smiles, 1, {"err", "halvex.trc", "in"},
         {{"err", noout}}, {{"err", "RECORD no."}}, {"halvex.trc"}},
        {"HalvexOutputFileWithClosedStandardOutput", run + " in out.sdf >&- 2> err", smiles, 0,
         {"err", "halvex.trc", "in", "out.sdf"}, {{"out.sdf", "first\n"}, {"out.sdf", "second\n"}},
         {{"err", "ERROR"}}, {"halvex.trc"}},
        // The messages are lost; the trace file does not take them.
        {"HalvexWithClosedStandardError", run + " < in > out 2>&-", smiles, 0, {"halvex.trc", "in", "out"},
         {{"out", "first\n"}, {"out", "second\n"}}, {{"out", "RECORD no."}}, {"halvex.trc"}},
        // A closed standard input is not an empty one: refused before the
        // first record. A run that reads no record does not need it.
        {"HalvexInputOnClosedStandardInput", run + " <&- > out 2> err", smiles, 1, {"err", "halvex.trc", "in", "out"},
         {{"err", noin}}, {{"err", " record(s) read"}}, {"halvex.trc", "out"}},
        {"ManualPageWithClosedStandardInput", halvex + " -m <&- > out 2> err", "", 0, {"err", "in", "out"},
         {{"out", ".SH NAME\n"}}, {}, {"err"}},
        {"VersionWithClosedStandardInput", halvex + " -v <&- > out 2> err", "", 1, {"err", "in", "out"},
         {{"err", "halvex 3.10"}}, {{"err", "ERROR"}}, {"out"}},
        {"OptionErrorWithClosedStandardInput", halvex + " -x <&- > out 2> err", "", 1, {"err", "in", "out"},
         {{"err", "ERROR options(): Illegal option -x\n"}}, {{"err", "standard input"}}, {"out"}},
        {"HalvexInputFileWithClosedStandardInput", run + " in <&- > out 2> err", smiles, 0,
         {"err", "halvex.trc", "in", "out"}, {{"out", "second\n"}, {"err", "2 record(s) read, 2 converted\n"}}, {},
         {"halvex.trc"}},
        // A name that leads to a closed stream through the system's links to
        // the standard streams is that stream, not the /dev/null that holds
        // its place: refused, not written into nothing. /dev/null itself is
        // an output like any other.
        {"HalvexOutputFileThatIsClosedStandardOutput", run + " in /dev/stdout >&- 2> err", smiles, 1,
         {"err", "halvex.trc", "in"}, {{"err", "ERROR: Can't write output file /dev/stdout: Bad file descriptor\n"}},
         {{"err", "RECORD no."}}, {"halvex.trc"}},
        {"HalvexOutputFileThatIsClosedStandardError", run + " in /dev/fd/2 > out 2>&-", smiles, 1,
         {"halvex.trc", "in", "out"}, {}, {}, {"halvex.trc", "out"}},
        {"HalvexInputFileThatIsClosedStandardInput", run + " /dev/stdin out.sdf <&- 2> err", smiles, 1,
         {"err", "in"}, {{"err", "ERROR: Can't read input file /dev/stdin: Bad file descriptor\n"}},
         {{"err", " record(s) read"}}, {}},
        {"HalvexOutputIntoDevNullWithClosedStandardOutput", run + " in /dev/null >&- 2> err", smiles, 0,
         {"err", "halvex.trc", "in"}, {{"err", "2 record(s) read, 2 converted\n"}}, {{"err", "ERROR"}},
         {"halvex.trc"}},
        // The manual page is an output too. (Its standard input is given: the
        // test's own may be closed, and a file the test opened in its place
        // would be handed on.)
        {"ManualPageOnClosedStandardOutput", halvex + " -m < in >&- 2> err", "", 1, {"err", "in"}, {{"err", noout}}, {},
         {}},
        // hxlink: its results go to the host on standard output in import
        // mode, its records come from it on standard input in export mode.
        {"LinkImportOnClosedStandardOutput", hxlink + " -l -x10 in >&- 2> err", sdf, 255, {"err", "in"},
         {{"err", commerror}}, {}, {}},
        {"LinkExportOnClosedStandardInput", hxlink + " -s -x10 out.sdf <&- 2> err", "", 255, {"err", "in"},
         {{"err", commerror}}, {}, {}},
        {"LinkImportFileThatIsClosedStandardInput", hxlink + " -l -x10 /dev/stdin <&- > out 2> err", "", 255,
         {"err", "in", "out"}, {{"err", commerror}}, {}, {"out"}},
        {"LinkExportFileThatIsClosedStandardOutput", hxlink + " -s -x10 /dev/stdout < in >&- 2> err", hostrecords(),
         255, {"err", "in"}, {{"err", commerror}}, {}, {}},
        // Export writes a file: the standard streams it does not use may be
        // closed, and the reports never go into the file.
        {"LinkExportWithClosedStandardOutput", hxlink + " -s -x10 out.sdf < in >&- 2> err", hostrecords(), 0,
         {"err", "halvex.trc", "in", "out.sdf"}, {{"err", "\neof\n"}}, {{"err", commerror}}, {"halvex.trc"}},
        {"LinkExportWithClosedStandardError", hxlink + " -s -x10 out.sdf < in > out 2>&-", hostrecords(), 0,
         {"halvex.trc", "in", "out", "out.sdf"}, {}, {{"out.sdf", "error report"}}, {"halvex.trc", "out"}},
    };
}

class ClosedStream : public ::testing::TestWithParam<StdCase> {};

TEST_P(ClosedStream, TakesNoFileAndIsRefusedWhereItIsUsed)
{
    const StdCase &c = GetParam();
    folder files;
    EXPECT_EQ(inshell(c.command, c.input, files), c.code);
    std::vector<std::string> names;
    for (const auto &f : files) names.push_back(f.first);
    EXPECT_EQ(names, c.files);
    for (const auto &[file, text] : c.holds) EXPECT_THAT(files[file], HasSubstr(text)) << file;
    for (const auto &[file, text] : c.holdsnot) EXPECT_THAT(files[file], Not(HasSubstr(text))) << file;
    for (const std::string &file : c.empty) EXPECT_EQ(files[file], "") << file;
    // An export writes one model for each record, and nothing else.
    if (files.count("out.sdf") != 0 && c.command.find(hxlink) == 0) {
        const std::string &out = files["out.sdf"];
        size_t n = 0;
        for (size_t at = 0; (at = out.find("$$$$\n", at)) != std::string::npos; at += 5) ++n;
        EXPECT_EQ(n, 2u);
        EXPECT_EQ(out.rfind("$$$$\n"), out.size() - 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStream, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<StdCase> &i) { return std::string(i.param.name); });

// A reader that stops early ends the run by the signal of a broken pipe, as
// for command-line tools in general: no message, the shell's exit code 141.
TEST(BrokenPipe, EndsTheRunByItsSignal)
{
    // The program inherits the signal's handling: a host of the tests
    // ignores it.
    struct sigaction dfl {}, was {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, &was);
    std::string many;
    for (int k = 0; k < 2000; ++k) many += "CCCCCCCCCCO m" + std::to_string(k) + "\n";
    folder files;
    EXPECT_EQ(inshell("{ " + halvex + " -i t=smiles -d no3d < in 2> err; echo $? > rc; } | head -c 10 > out", many,
                      files),
              0);
    sigaction(SIGPIPE, &was, nullptr);
    EXPECT_EQ(files["rc"], "141\n");
    EXPECT_EQ(files["out"].size(), 10u);
    EXPECT_THAT(files["err"], Not(HasSubstr("ERROR")));
}

}  // namespace
