// Atom parities of real 3D records (MMFF94 structures, hydrogens shuffled
// between the heavy atoms, and the same without hydrogens): the reader's
// stereo descriptors must describe the coordinates, and a record written
// afresh must carry the parities it was read with, also after its implicit
// hydrogens were made explicit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/elements.h"
#include "core/mol.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "formats/formats.h"
#include "formats/mdl.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;

std::vector<std::string> records(const std::string &text)
{
    std::vector<std::string> v;
    size_t p = 0;
    for (size_t e; (e = text.find("$$$$\n", p)) != std::string::npos; p = e + 5) v.push_back(text.substr(p, e + 5 - p));
    return v;
}

// The descriptor the coordinates give: ligands ascending, vectors from the
// fourth ligand (or from the centre when there are three) to the first
// three; +1 when (A x B) . C < 0.
int geomst(int c)
{
    const atom &a = curmol->at(c);
    int l[maxnb], n = 0;
    for (int k = 0; k < maxnb; ++k)
        if (a.nb[k] != 0) l[n++] = a.nb[k];
    formats::sortsmall(l, n);
    auto p = [](int i) { return xyz[static_cast<size_t>(i - 1)]; };
    const vec3 o = n == 4 ? p(l[3]) : p(c);
    double v[3][3];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) v[j][k] = p(l[j])[k] - o[k];
    const double x[3] = {v[0][1] * v[1][2] - v[0][2] * v[1][1], v[0][2] * v[1][0] - v[0][0] * v[1][2],
                         v[0][0] * v[1][1] - v[0][1] * v[1][0]};
    return x[0] * v[2][0] + x[1] * v[2][1] + x[2] * v[2][2] < 0 ? 1 : -1;
}

// The parity column (40-42) of the first n atom lines of a molfile text.
std::vector<int> parities(const std::string &text, int n)
{
    const std::vector<std::string> l = hxtest::lines(text);
    std::vector<int> p;
    for (int i = 0; i < n && 4 + i < static_cast<int>(l.size()); ++i)
        p.push_back(std::atoi(l[static_cast<size_t>(4 + i)].substr(39, 3).c_str()));
    return p;
}

// Makes the implicit hydrogens explicit, each placed opposite its atom's
// other bonds.
void explicith()
{
    const int old = curmol->nat;
    core::addexplh();
    for (int h = old + 1; h <= curmol->nat; ++h) {
        const int c = curmol->at(h).nb[0];
        const vec3 pc = xyz[static_cast<size_t>(c - 1)];
        double s[3] = {0, 0, 0};
        for (int k = 0; k < maxnb; ++k) {
            const int y = curmol->at(c).nb[k];
            if (y == 0 || y == h) continue;
            const vec3 py = y <= old ? xyz[static_cast<size_t>(y - 1)] : pc;
            const double d = std::hypot(py[0] - pc[0], py[1] - pc[1], py[2] - pc[2]);
            if (d > 0)
                for (int j = 0; j < 3; ++j) s[j] += (py[j] - pc[j]) / d;
        }
        const double d = std::hypot(s[0], s[1], s[2]);
        xyz.push_back(vec3{pc[0] - 1.09 * s[0] / d, pc[1] - 1.09 * s[1] / d, pc[2] - 1.09 * s[2] / d});
    }
}

TEST(MdlParity, RealCentresReadAndWrittenAfresh)
{
    const std::vector<std::string> recs = records(hxtest::fixture("formats/data/stereo3d.sdf"));
    ASSERT_EQ(recs.size(), 24u);
    int centres = 0, withhnb = 0;
    for (size_t r = 0; r < recs.size(); ++r) {
        SCOPED_TRACE(recs[r].substr(0, recs[r].find('\n')));
        hxtest::direct d(recs[r]);
        rdmol = formats::rmdl;
        ASSERT_EQ(formats::rmdl(1, 0), 3);
        const int n = curmol->nat;
        const std::vector<int> in = parities(recs[r], n);
        for (int i = 1; i <= n; ++i) {
            const int p = in[static_cast<size_t>(i - 1)];
            if (p != 1 && p != 2) continue;
            ++centres;
            int h = 0, top = 0;
            for (int k = 0; k < maxnb; ++k) {
                const int y = curmol->at(i).nb[k];
                if (y != 0 && curmol->at(y).sy == 1) h = y;
                top = std::max(top, y);
            }
            withhnb += h != 0 && h != top;
            EXPECT_EQ(curmol->at(i).st, geomst(i)) << "atom " << i;
        }
        if (r >= 12) explicith();  // the records without hydrogens
        modified = 1;
        formats::wmdl(1);
        const std::string out = d.out();
        EXPECT_EQ(std::atoi(hxtest::lines(out)[3].substr(0, 3).c_str()), curmol->nat);
        const std::vector<int> written = parities(out, n);
        EXPECT_EQ(written, in);
    }
    EXPECT_GE(centres, 40);
    EXPECT_GT(withhnb, 0);  // centres whose hydrogen is not their highest neighbour
    rdmol = nullptr;
}

}  // namespace
