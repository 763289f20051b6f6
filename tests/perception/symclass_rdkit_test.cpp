// Symmetry classes of real molecules against RDKit's canonical atom classes.
// Each molecule of the sample is read through the SMILES reader and its
// classes computed without stereo marks; the graph as the engine saw it
// (elements, hydrogens the invariant counts, smallest ring sizes, classes)
// goes to symclass_rdkit.py, which ranks an RDKit skeleton copy of the same
// graph (all bonds single, no charges, hydrogen counts fixed) with
// CanonicalRankAtoms(breakTies=False) and compares the partitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "perception/symmetry.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"
#include "tests/support/pyscript.h"

namespace {

using namespace hx;

// Stereo descriptors and cis/trans flags removed: RDKit ranks without
// chirality here.
void dropstereo()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &x = curmol->at(i);
        x.st = 0;
        for (int &f : x.blabel) f &= ~(bcis | btrans);
    }
}

void writegraph(std::ostream &out, const std::string &name)
{
    out << "mol " << name << ' ' << curmol->nat << '\n';
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        out << "atom " << i << ' ' << x.sy << ' ' << (curmol->implicih ? x.ha : 0) << ' ' << core::ringsize(i) << ' ' << x.sym;
        for (int b : x.nb)
            if (b >= 1 && b <= curmol->nat) out << ' ' << b;
        out << '\n';
    }
    out << "end\n";
}

TEST(SymclassRdkit, ClassesOfRealMoleculesMatchRDKit)
{
    HXTEST_PEERS("the symmetry classes of real molecules are the classes of RDKit's canonical ranking", ::hxtest::peer::rdkit);
    if (hxtest::smilesmol("C") != 2) GTEST_SKIP() << "no SMILES reader";
    hx::tprintf = core::nolog;

    std::istringstream sample(hxtest::fixture("perception/data/symclass_sample.smi"));
    const std::string graphs = "symclass_rdkit_graphs.txt";
    std::ofstream out(graphs);
    std::string line;
    int lines = 0, read = 0;
    while (std::getline(sample, line)) {
        if (line.empty()) continue;
        ++lines;
        std::istringstream w(line);
        std::string smi, name;
        w >> smi >> name;
        if (hxtest::smilesmol(smi) != 2) continue;
        dropstereo();
        perception::symclass();
        writegraph(out, name.empty() ? "line" + std::to_string(lines) : name);
        ++read;
    }
    out.close();
    ASSERT_GT(lines, 200);
    EXPECT_GE(read, lines * 98 / 100) << "molecules the SMILES reader took";

    std::string report;
    const int status = hxtest::runscript("tests/perception/symclass_rdkit.py", graphs, report);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find(std::to_string(read) + " molecules:"), std::string::npos) << report;
    std::printf("%s", report.c_str());
}

}  // namespace
