// The halvex command's memory does not follow its input: a line far longer
// than any record needs is refused with its record, the records after it are
// converted, and an input without a single record (endless messages of a
// reader that finds none) is said without being held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/linbuf.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string refused = "ERROR bgetline(): Input line longer than 16777216 bytes refused\n";

// A temporary folder for one run, removed with the object.
struct rundir {
    std::string path;
    rundir()
    {
        char d[] = "/tmp/hxboundsXXXXXX";
        if (mkdtemp(d) != nullptr) path = d;
    }
    ~rundir()
    {
        if (!path.empty()) std::system(("rm -rf " + path).c_str());
    }
    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(path + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Runs a shell command in dir; returns its exit code and sets kb to the peak
// resident memory of the largest process it ran. A small program starts the
// command and reads the peak of its children: a child of the test process
// itself would start from the test's own memory.
int shellpeak(const rundir &dir, const std::string &cmd, long &kb)
{
    static const char *measure =
        "import resource, subprocess, sys\n"
        "rc = subprocess.call(sys.argv[1], shell=True)\n"
        "open('peak', 'w').write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n"
        "sys.exit(rc)\n";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        execl("/usr/bin/python3", "python3", "-c", measure, cmd.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) != pid) return -1000;
    kb = std::atol(dir.read("peak").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1000;
}

// The sanitizer's own memory hides the program's: the bounds are checked in
// the optimised build.
bool boundsmeasured()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// The names of the SD records of a text.
std::vector<std::string> sdnames(const std::string &sd)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < sd.size();) {
        names.push_back(sd.substr(at, sd.find('\n', at) - at));
        const size_t end = sd.find("$$$$\n", at);
        if (end == std::string::npos) break;
        at = end + 5;
    }
    return names;
}

class EndlessLine : public ::testing::TestWithParam<const char *> {};

// /dev/zero is one line without end (its NUL bytes read as blanks): the
// reader is handed no more of it than the limit, whatever the format (the
// MacroModel reader, which cannot find a record start after a bad header
// line, ends there).
TEST_P(EndlessLine, IsReadInBoundedMemory)
{
    rundir d;
    long kb = 0;
    const std::string cmd = std::string("head -c 100000000 /dev/zero | ") + HALVEX_BINARY + " -i t=" + GetParam() +
                            " -d no3d > out 2> err";
    EXPECT_EQ(shellpeak(d, cmd, kb), 0);
    const std::string err = d.read("err");
    EXPECT_THAT(err, HasSubstr(refused));
    if (boundsmeasured()) {
        EXPECT_LT(kb, 60 * 1024) << "peak resident memory in KB";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EndlessLine,
                         ::testing::Values("sdf", "rdf", "smiles", "mol2", "mol", "ctx", "mae", "mmod"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

// Three records in a format (written by the engine from SMILES but for
// SMILES itself), the middle
// one with a line of 20 MB in it: the record that holds it is refused, the
// two around it are converted.
struct HugeCase {
    const char *format;
    int after;  // the huge line replaces this many lines after the last that names the record
};

std::ostream &operator<<(std::ostream &os, const HugeCase &c)
{
    return os << c.format;
}

class HugeLine : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeLine, RefusesItsRecordAndConvertsTheOthers)
{
    const HugeCase &c = GetParam();
    const std::string smiles = "CCO first\nc1ccccc1O middle\nCCN after\n";
    std::string text = std::string(c.format) == "smiles"
                           ? smiles
                           : hxtest::run(std::string("halvex -i t=smiles -d wh -o t=") + c.format, smiles).out;
    size_t at = text.rfind("middle");
    ASSERT_NE(at, std::string::npos) << text;
    at = text.rfind('\n', at) + 1;
    for (int k = 0; k < c.after; ++k) at = text.find('\n', at) + 1;
    text.replace(at, text.find('\n', at) - at, std::string(20000000, 'x'));
    rundir d;
    d.write("in", text);
    long kb = 0;
    const std::string cmd = std::string(HALVEX_BINARY) + " -i t=" + c.format + " -d no3d in out.sdf 2> err";
    EXPECT_EQ(shellpeak(d, cmd, kb), 0);
    const std::string err = d.read("err");
    // The reader may say what it makes of the empty line in the place of the
    // refused one.
    const size_t said = err.find(refused), discarded = err.find("\n### RECORD no.:  2 discarded ####");
    EXPECT_NE(said, std::string::npos) << err;
    EXPECT_LT(said, discarded) << err;
    EXPECT_THAT(err, HasSubstr("\n3 record(s) read, 2 converted\n   1 record(s) discarded due to insuffiencies\n"));
    EXPECT_EQ(sdnames(d.read("out.sdf")), (std::vector<std::string>{"first", "after"}));
    if (boundsmeasured()) {
        EXPECT_LT(kb, 60 * 1024) << "peak resident memory in KB";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HugeLine,
    // The name line of each record, or where the record line that names it
    // also counts its atoms, the first atom line.
    ::testing::Values(HugeCase{"smiles", 0}, HugeCase{"sdf", 0}, HugeCase{"rdf", 0}, HugeCase{"mol2", 0},
                      HugeCase{"mol", 1}, HugeCase{"ctx", 0}, HugeCase{"mae", 0}, HugeCase{"mmod", 1}),
    [](const ::testing::TestParamInfo<HugeCase> &i) { return std::string(i.param.format); });

// The engine call reads its text through the same line reader.
TEST(HugeLine, EngineCallRefusesItToo)
{
    const hxtest::result r =
        hxtest::run("halvex -i t=smiles -d no3d", "CCO first\n" + std::string(hx::maxline + 1, 'C') + " big\nCCN after\n");
    EXPECT_EQ(sdnames(r.out), (std::vector<std::string>{"first", "after"}));
    EXPECT_THAT(r.msg, HasSubstr(refused + "\n### RECORD no.:  2 discarded ##################\n"));
}

// A line of exactly the limit is still read.
TEST(HugeLine, LineOfTheLimitIsRead)
{
    const std::string name(hx::maxline - 5, 'n');
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d no3d", "C " + name + "\nCCN after\n");
    EXPECT_THAT(r.msg, Not(HasSubstr("bgetline")));
    EXPECT_THAT(r.msg, HasSubstr("2 record(s) read, 2 converted\n"));
}

// A structure far beyond what a 3D build can hold is refused before the
// copy with its hydrogens is made: the peak stays near what reading it
// takes (some 120 MB for this one), far below what the copy would take
// (about 1 KB an atom), and the records around it are converted.
TEST(BuildLimit, StructureFarBeyondItIsRefusedBeforeItGrows)
{
    rundir d;
    d.write("in", "CCO first\n" + std::string(400000, 'C') + " big\nCCN after\n");
    long kb = 0;
    const std::string cmd = std::string(HALVEX_BINARY) + " -i t=smiles in out.sdf 2> err";
    EXPECT_EQ(shellpeak(d, cmd, kb), 0);
    const std::string err = d.read("err");
    EXPECT_THAT(err, HasSubstr("   Name big\n   400000 atoms\n"
                               "ERROR gen3d(): 1200002 atoms, more than a 3D build can hold (16384)\n"));
    EXPECT_THAT(err, HasSubstr("\n3 record(s) read, 2 converted\n   1 halvex error(s)\n"));
    EXPECT_EQ(sdnames(d.read("out.sdf")), (std::vector<std::string>{"first", "after"}));
    if (boundsmeasured()) {
        EXPECT_LT(kb, 200 * 1024) << "peak resident memory in KB";
    }
}

// A reader that finds no record in a long input says so line after line;
// the messages go out as they are made instead of being held for a record
// that never comes.
TEST(NoRecord, MessagesAreNotHeld)
{
    if (!boundsmeasured()) GTEST_SKIP() << "the sanitizer's own memory hides the program's";
    rundir d;
    long kb = 0;
    const std::string cmd = std::string("yes '' | head -n 3000000 | ") + HALVEX_BINARY +
                            " -i t=mol -d no3d 2>&1 >/dev/null | tail -c 300 > err";
    EXPECT_EQ(shellpeak(d, cmd, kb), 0);
    EXPECT_THAT(d.read("err"), HasSubstr("ERROR rsyb(): No record in line 3000000\n\n0 record(s) read, 0 converted\n"));
    EXPECT_LT(kb, 50 * 1024) << "peak resident memory in KB";
}

}  // namespace
