// RDKit as a client of the SD and RD writers: it must read every written
// record of a PubChem sample with the atoms, bonds, charges and isotopes of
// the input record (and the same stereo-aware canonical SMILES); radicals
// must keep their unpaired electron.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/pyscript.h"

namespace {

void writefile(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string readfile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs the comparison script; returns its exit code and its report.
int compare(const std::string &dir, const std::string &out, const char *fmt, bool inorder, std::string &report)
{
    writefile(dir + "/out", out);
    const std::string cmd = std::string("/usr/bin/python3 ") + HALVEX_SOURCE_DIR + "/tests/formats/rdkit_compare.py " +
                            dir + "/in " + dir + "/out " + fmt + (inorder ? " inorder" : "") + " > " + dir +
                            "/report 2>&1";
    const int st = std::system(cmd.c_str());
    report = readfile(dir + "/report");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(MdlRdkit, RdkitReadsEveryWrittenRecordAsTheInput)
{
    HXTEST_PEERS("RDKit reads every written SD and RD record with the atoms, bonds and stereo of its input record", ::hxtest::peer::rdkit);
    const std::string in = hxtest::fixture("formats/data/rdkit_sample.sdf");
    ASSERT_FALSE(in.empty());
    char tmpl[] = "/tmp/hxrdkitXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    writefile(dir + "/in", in);
    std::string report;

    // Unchanged records, written from the stored lines.
    const hxtest::result sd = hxtest::run("halvex -d no3d", in);
    EXPECT_EQ(compare(dir, sd.out, "sdf", true, report), 0) << report;
    EXPECT_NE(report.find("200 records compared, 0 differences"), std::string::npos) << report;

    // Records written afresh from the connection table.
    const hxtest::result rd = hxtest::run("halvex -d no3d -o t=rdf", in);
    EXPECT_EQ(compare(dir, rd.out, "rdf", false, report), 0) << report;
    EXPECT_NE(report.find("200 records compared, 0 differences"), std::string::npos) << report;

    // Radicals written afresh.
    const std::string c = hxtest::atomline(0, 0, 0, "C"), o = hxtest::atomline(1.3, 0.75, 0, "O");
    const std::string rad = hxtest::sdrec("ethyl", {hxtest::atomline(-1.3, 0.75, 0, "C"), c},
                                          {hxtest::bondline(1, 2, 1)}, "M  RAD  1   1   2\n") +
                            hxtest::sdrec("ethoxyl", {hxtest::atomline(-1.3, 0.75, 0, "C"), c, o},
                                          {hxtest::bondline(1, 2, 1), hxtest::bondline(2, 3, 1)},
                                          "M  RAD  1   3   2\n") +
                            hxtest::sdrec("aminium", {c, hxtest::atomline(1.3, 0.75, 0, "N"),
                                                      hxtest::atomline(2.6, 0, 0, "C")},
                                          {hxtest::bondline(1, 2, 1), hxtest::bondline(2, 3, 1)},
                                          "M  CHG  1   2   1\nM  RAD  1   2   2\n");
    writefile(dir + "/in", rad);
    const hxtest::result rr = hxtest::run("halvex -d no3d -o t=rdf", rad);
    EXPECT_EQ(compare(dir, rr.out, "rdf", true, report), 0) << report << rr.out;
    EXPECT_NE(report.find("3 records compared, 0 differences"), std::string::npos) << report;

    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
