// The output switches the help names formats for: every format it names
// acts on the switch, so that no help line promises what a writer ignores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The suboptions of -o in the help with the formats their line names in
// its last parentheses ("... (pdb/mmod/mae)"); lines without such a list
// are left out.
std::map<std::string, std::vector<std::string>> helpformats()
{
    std::string out, err;
    hxtest::runcommand("-h o", "", out, err);
    const std::string formats[] = {"sdf", "rdf", "mol", "mol2", "pdb", "ctx", "mmod",
                                   "mae", "top", "par", "odb", "cif", "dic", "dyana"};
    std::map<std::string, std::vector<std::string>> named;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        const size_t open = line.rfind('(');
        if (line.size() < 2 || line.back() != ')' || open == std::string::npos) continue;
        std::vector<std::string> list;
        std::istringstream names(line.substr(open + 1, line.size() - open - 2));
        bool all = true;
        for (std::string f; std::getline(names, f, '/');) {
            all = all && std::find(std::begin(formats), std::end(formats), f) != std::end(formats);
            list.push_back(f);
        }
        const size_t first = line.find_first_not_of(' ');
        if (!all || first == std::string::npos) continue;
        named[line.substr(first, line.find_first_of("= ", first) - first)] = list;
    }
    return named;
}

// A 3D model whose atoms carry names of their own (MOL2).
std::string named3d()
{
    return "@<TRIPOS>MOLECULE\nnamed\n 3 2 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n"
           "      1 Qa1        -0.8883    0.1670   -0.0273 C.3     1  UNL1        0.0000\n"
           "      2 Qb2         0.4658   -0.5116   -0.0368 C.3     1  UNL1        0.0000\n"
           "      3 Qc3         1.4311    0.3229    0.5867 O.3     1  UNL1        0.0000\n"
           "@<TRIPOS>BOND\n     1     1     2    1\n     2     2     3    1\n";
}

// A 3D SD record of a stereo centre without its parity written.
std::string noparity()
{
    std::string sd = hxtest::run("halvex -i t=smiles -o t=sdf", "C[C@H](N)C(=O)O ala\n").out;
    std::istringstream in(sd);
    std::string text;
    int k = 0;
    for (std::string line; std::getline(in, line); ++k) {
        if (k >= 4 && line.size() > 42 && line[31] != ' ') line[41] = '0';
        text += line + "\n";
    }
    return text;
}

struct probe {
    std::string item;     // the suboption as given
    std::string base;     // options of both runs besides the format
    std::string input;
    std::string marker;   // text the switch writes, empty when it only changes the output
};

TEST(OutputSwitches, EveryFormatTheHelpNamesActsOnTheSwitch)
{
    const std::string model = hxtest::ethanol3d("ethanol");
    const std::string mixed = "C[Xe].NC(=[NH2+])c1ccccc1.[13CH4].CC(=O)[O-] mixed\n";
    const std::map<std::string, probe> probes = {
        {"resnam", {"resnam=QZX", "-d no3d", model, "QZX"}},
        {"resno", {"resno=4321", "-d no3d", model, "4321"}},
        {"typchr", {"typchr=QZ", "-d no3d", model, "CQZ0"}},
        {"dicid", {"dicid=42", "-d no3d", model, "    1   42"}},
        {"keepnames", {"keepnames", "-i t=mol2 -d no3d", named3d(), "Qb2"}},
        {"pdbatom", {"pdbatom", "-d no3d", model, "\nATOM      1"}},
        {"pdbnoconect", {"pdbnoconect", "-d no3d", model, ""}},
        {"pdbludi", {"pdbludi", "-d no3d", model, ""}},
        {"pdbludilabel", {"pdbludilabel", "-d no3d -o pdbludi", model, "AAA"}},
        {"mdldb", {"mdldb", "-d no3d", model, ""}},
        {"mdlcompact", {"mdlcompact", "-d no3d", model, ""}},
        {"mdl3dparity", {"mdl3dparity", "-d no3d", noparity(), ""}},
        {"gold", {"gold", "-i t=smiles", mixed, ""}},
        {"m2l", {"m2l", "-i t=smiles", mixed, ""}},
        {"noccat", {"noccat", "-i t=smiles", mixed, ""}},
        {"fcharges", {"fcharges", "-i t=smiles", mixed, ""}},
        {"nodummies", {"nodummies", "-i t=smiles", mixed, ""}},
        {"xelement", {"xelement", "-i t=smiles", mixed, ""}},
    };
    const auto named = helpformats();
    ASSERT_GE(named.size(), probes.size());
    for (const auto &[keyword, formats] : named) {
        const auto p = probes.find(keyword);
        if (p == probes.end()) {
            ADD_FAILURE() << "no probe for " << keyword;
            continue;
        }
        // Writer values outlive the engine call: every run without the
        // switch comes before the first with it.
        std::vector<std::string> plain;
        for (const std::string &f : formats)
            plain.push_back(hxtest::run("halvex " + p->second.base + " -o t=" + f, p->second.input).out);
        for (size_t k = 0; k < formats.size(); ++k) {
            const std::string &f = formats[k];
            const std::string with =
                hxtest::run("halvex " + p->second.base + " -o t=" + f + "," + p->second.item, p->second.input).out;
            EXPECT_NE(with, plain[k]) << keyword << " " << f;
            if (p->second.marker.empty()) continue;
            EXPECT_THAT(with, HasSubstr(p->second.marker)) << keyword << " " << f;
            EXPECT_THAT(plain[k], Not(HasSubstr(p->second.marker))) << keyword << " " << f;
        }
    }
}

TEST(OutputSwitches, ResidueNameAndNumberInMaestroAndMacroModel)
{
    const hxtest::result mae = hxtest::run("halvex -d no3d -o t=mae,resnam=LIG,resno=7", hxtest::ethanol3d("e"));
    EXPECT_THAT(mae.out, HasSubstr("\n     1   3   -0.888300    0.167000   -0.027300    7 \" \" X \" \" 0 0.0 0.0 \"LIG \" "
                                   "\" C1 \" \" \"   6  0 \"\"\n"));
    EXPECT_THAT(mae.msg, HasSubstr("Output file type Maestro\n   Using residue name LIG\n   Using residue number 7\n"));
    const hxtest::result mmod = hxtest::run("halvex -d no3d -o t=mmod,resnam=LIG,resno=7", hxtest::ethanol3d("e"));
    EXPECT_THAT(mmod.out, HasSubstr("   -0.888300    0.167000   -0.027300     7X    0  0.00000  0.00000 LIG   C1 \n"));
}

}  // namespace
