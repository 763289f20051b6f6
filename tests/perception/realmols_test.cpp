// The perception half of the geometry set-up (distances, symmetry classes,
// labels, geometry types, aromaticity, pi systems, HMO bond orders,
// planarity, stereo set-up) on real molecules read from SMILES, each with
// the aromatic flags of its input and once more from its Kekule bond orders
// alone: the results must agree with the connection table, and the benzene
// rings must be found either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/geometry.h"
#include "perception/hmo.h"
#include "perception/planarity.h"
#include "perception/stereosetup.h"
#include "perception/structcheck.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"
#include "tests/support/said.h"

namespace {

using namespace hx;

using hxtest::said;

// The geometry set-up up to the stereo descriptors, in its order.
void prepare()
{
    const size_t n = static_cast<size_t>(curmol->nat) + 1;
    freework();
    hashcp.assign(n, 0);
    crad.assign(n, 0.0);
    npi.assign(n, 0);
    picontr.assign(n, {0, 0, 0});
    pinum.assign(n, 0);
    stertab.assign(n, {});
    stertri.assign(n, {});
    geotyp.assign(n, 0);
    tdist = perception::topdist();
    perception::symclass(1);
    for (int i = 1; i <= curmol->nat; ++i) hashcp[static_cast<size_t>(i)] = curmol->at(i).hash;
    core::setlabel();
    perception::initgeom();
    perception::hmoboord();
    perception::corrplan();
    if (curmol->intypset) perception::cpgeom();
    perception::initster(1);
}

bool piele(int sy)
{
    for (int e : {5, 6, 7, 8, 9, 14, 15, 16, 17, 35, 53})
        if (sy == e) return true;
    return false;
}

// Everything that contradicts the connection table, one text per finding.
std::vector<std::string> contradictions()
{
    std::vector<std::string> bad;
    auto note = [&](int a, const std::string &what) { bad.push_back("atom " + std::to_string(a) + ": " + what); };
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        const size_t I = static_cast<size_t>(i);
        const int g = geotyp[I], nc = core::nconn(i);
        int doubles = 0, triples = 0;
        for (int j = 0; j < maxnb; ++j) {
            if (x.nb[j] == 0) continue;
            doubles += x.bo[j] == 2;
            triples += x.bo[j] == 3;
        }
        // A bare ion has no connections and no steric number.
        if (g < 0 || g > 6 || (g == 0 && nc != 0)) note(i, "geometry type " + std::to_string(g));
        if (g <= 4 && nc + x.ha > std::max(g, 1)) note(i, "more ligands than its geometry type");
        if (x.sy == 6 && nc + x.ha == 4 && g != 4) note(i, "saturated carbon not tetrahedral");
        if ((triples > 0 || doubles == 2) && nc <= 2 && g != 2) note(i, "cumulated or triple bond not linear");
        if ((x.alabel & aarom) && !(x.alabel & aring)) note(i, "aromatic outside rings");
        if ((x.alabel & aanti) && pinum[I] != 0) note(i, "antiaromatic in a pi system");
        if (npi[I] != 0 && pinum[I] == 0) note(i, "pi electrons outside pi systems");
        if (pinum[I] != 0 && !piele(x.sy)) note(i, "pi system atom of a non-pi element");
        const auto &row = stertab[I];
        if (row[0] != x.st) note(i, "stereo table differs from the descriptor");
        if (g < 3 && row[0] != 0) note(i, "descriptor on a linear or terminal atom");
        if (g == 3 || g == 4) {
            std::vector<int> nb;
            for (int b : x.nb)
                if (b != 0) nb.push_back(b);
            std::sort(nb.begin(), nb.end());
            nb.resize(6, 0);
            if (!std::equal(nb.begin(), nb.end(), row.begin() + 1)) note(i, "ligands not the sorted neighbours");
        }
    }
    for (size_t k = 0; k < bonds.size(); ++k) {
        const int a = bonds[k].a, b = bonds[k].b;
        const int f = core::getbflg(a, b);
        const double p = hmobo[k];
        const int t = bondtyp[k];
        const std::string ab = std::to_string(a) + "-" + std::to_string(b);
        const int pa = pinum[static_cast<size_t>(a)];
        if ((f & barom) && !(f & bring)) bad.push_back("bond " + ab + ": aromatic outside rings");
        if ((f & (bcis | btrans)) && bonds[k].bo != 2) bad.push_back("bond " + ab + ": cis/trans on a bond that is not double");
        // Pi bond orders lie in [-1, 1] (slightly negative ones occur where
        // an anion fills an antibonding level); the Jacobi threshold leaves
        // them a little off their exact values.
        if (p < -1.001 || p > 1.001) bad.push_back("bond " + ab + ": HMO order " + std::to_string(p));
        if (p != 0.0 && (pa == 0 || pinum[static_cast<size_t>(b)] != pa))
            bad.push_back("bond " + ab + ": HMO order outside a pi system");
        const int want = p == 0.0 ? 0 : p < 0.49 ? 10 : p < 0.82 ? 15 : 20;
        if (t != want && !((f & bamide) && t == 15)) bad.push_back("bond " + ab + ": type " + std::to_string(t));
    }
    return bad;
}

struct reading {
    std::vector<int> arom;  // aromatic flag per atom position
    int nat = 0;
};

class Realmols : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (hxtest::smilesmol("C") != 2) GTEST_SKIP() << "no SMILES reader";
        cpstdval();
        tprintf = hxtest::keepsaid;
    }

    // Reads and prepares one SMILES, with the aromatic flags of the input
    // or, with anew, only its Kekule bond orders; the findings go to the
    // test result.
    bool run(const std::string &smi, const std::string &id, bool anew, reading &r)
    {
        said.clear();
        if (hxtest::smilesmol(smi) != 2) return false;
        if (anew) perception::newtypes();
        prepare();
        const std::string what = id + (anew ? " (Kekule) " : " ") + smi;
        for (const std::string &s : contradictions()) ADD_FAILURE() << what << ": " << s;
        for (const char *m : {"More axes than expected", "No suitable configuration", "No HMO constant"})
            EXPECT_EQ(said.find(m), std::string::npos) << what << "\n" << said;
        r.nat = curmol->nat;
        r.arom.assign(static_cast<size_t>(r.nat) + 1, 0);
        for (int i = 1; i <= r.nat; ++i) r.arom[static_cast<size_t>(i)] = (curmol->at(i).alabel & aarom) != 0;
        return true;
    }
};

// Benzene-type rings: six carbons flagged aromatic in the reading.
std::vector<std::vector<int>> carbonsixrings(const reading &r)
{
    std::vector<std::vector<int>> out;
    size_t pos = static_cast<size_t>(nring) + 1;
    for (int k = 1; k <= nring; ++k) {
        const int size = rings[static_cast<size_t>(k)];
        std::vector<int> ring(rings.begin() + static_cast<long>(pos), rings.begin() + static_cast<long>(pos) + size);
        pos += static_cast<size_t>(size);
        if (size != 6) continue;
        bool all = true;
        for (int a : ring) all = all && curmol->at(a).sy == 6 && r.arom[static_cast<size_t>(a)];
        if (all) out.push_back(ring);
    }
    return out;
}

TEST_F(Realmols, AromaticAndKekuleFormsAgreeWithTheirConnectionTables)
{
    std::istringstream sample(hxtest::fixture("perception/data/chembl_sample.smi"));
    std::string line;
    int lines = 0, read = 0;
    while (std::getline(sample, line)) {
        std::istringstream w(line);
        std::string smi, id;
        if (!(w >> smi >> id)) continue;
        ++lines;
        reading ra, rk;
        if (!run(smi, id, false, ra)) continue;
        ++read;
        const std::vector<std::vector<int>> benzene = carbonsixrings(ra);
        ASSERT_TRUE(run(smi, id, true, rk)) << id;
        ASSERT_EQ(ra.nat, rk.nat) << id;
        // Perception from the bond orders alone finds every benzene-type
        // ring of the aromatic input.
        for (const auto &ring : benzene)
            for (int a : ring) EXPECT_TRUE(rk.arom[static_cast<size_t>(a)]) << id << " " << smi << ": atom " << a;
    }
    EXPECT_GT(lines, 250);
    EXPECT_GE(read, lines * 98 / 100);
}

}  // namespace
