// The built-in ring templates row by row against the model rings of
// tools/ringtmpl_rows.txt: the given rows as given, gamma and the fixed bonds
// consistent with the model, starred rows distortions of their twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/linbuf.h"
#include "rings/templates.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using namespace hx::ringconf;


// A model ring as the rows file describes it (see tools/ringtmpl.py).
struct model {
    int n = 0;
    std::map<int, int> fixed;  // bond -> 0 (cis) or 180 (trans)
    std::vector<int> hyb;      // per atom 3 tetrahedral, 2 trigonal, 1 linear
    std::vector<int> order;    // per bond 1, 2, 3, or 4 for aromatic
    std::map<int, std::string> het;
};

std::vector<std::pair<int, std::string>> items(const std::string &list)
{
    std::vector<std::pair<int, std::string>> v;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t colon = item.find(':');
        v.emplace_back(std::stoi(item.substr(0, colon)), colon == std::string::npos ? "" : item.substr(colon + 1));
    }
    return v;
}

model parsemodel(int n, const std::vector<std::string> &fields)
{
    model m;
    m.n = n;
    m.hyb.assign(static_cast<size_t>(n), 3);
    m.order.assign(static_cast<size_t>(n), 1);
    auto at = [n](int k) { return static_cast<size_t>(((k % n) + n) % n); };
    for (const std::string &f : fields) {
        const std::string key = f.substr(0, f.find('=')), val = f.substr(f.find('=') + 1);
        if (key == "arom") {
            for (int k = 0; k < n; ++k) m.fixed[k] = 0, m.hyb[at(k)] = 2, m.order[at(k)] = 4;
        } else if (key == "db" || key == "conj") {
            for (auto &[k, c] : items(val)) {
                m.fixed[k] = c == "c" ? 0 : 180;
                m.hyb[at(k)] = m.hyb[at(k + 1)] = 2;
                if (key == "db") m.order[at(k)] = 2;
            }
        } else if (key == "exo") {
            for (auto &[a, c] : items(val)) m.hyb[at(a)] = 2;
        } else if (key == "allene") {
            for (auto &[a, c] : items(val)) {
                m.fixed[static_cast<int>(at(a - 1))] = m.fixed[a] = 0;
                m.order[at(a - 1)] = m.order[at(a)] = 2;
                m.hyb[at(a - 1)] = m.hyb[at(a + 1)] = 2;
            }
            for (auto &[a, c] : items(val)) m.hyb[at(a)] = 1;
        } else if (key == "triple") {
            for (auto &[k, c] : items(val)) {
                m.fixed[k] = 0;
                m.order[at(k)] = 3;
                m.hyb[at(k)] = m.hyb[at(k + 1)] = 1;
            }
        } else if (key == "het") {
            for (auto &[a, e] : items(val)) m.het[a] = e;
        } else {
            ADD_FAILURE() << "unknown model field " << f;
        }
    }
    return m;
}

struct row {
    int num, size, energy, gamma;
    std::string ident, model;
    std::vector<int> given;
};

struct rowsfile {
    std::map<std::string, model> models;
    std::vector<row> rows;
};

rowsfile readrows()
{
    rowsfile r;
    std::ifstream f(std::string(HALVEX_SOURCE_DIR) + "/tools/ringtmpl_rows.txt");
    for (std::string line; std::getline(f, line);) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string x; in >> x;) w.push_back(x);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "model") {
            r.models[w[1]] = parsemodel(std::stoi(w[2]), std::vector<std::string>(w.begin() + 3, w.end()));
            continue;
        }
        row x{std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), w[4], w[5], {}};
        const auto eq = std::find(w.begin(), w.end(), "=");
        if (eq != w.end())
            for (auto it = eq + 1; it != w.end(); ++it) x.given.push_back(std::stoi(*it));
        r.rows.push_back(x);
    }
    return r;
}

// Every rotation, reversal and negation of a torsion sequence.
std::vector<std::vector<int>> images(std::vector<int> ta)
{
    std::vector<std::vector<int>> v;
    for (int sign = 0; sign < 2; ++sign) {
        for (int dir = 0; dir < 2; ++dir) {
            for (size_t r = 0; r < ta.size(); ++r) {
                v.push_back(ta);
                std::rotate(ta.rbegin(), ta.rbegin() + 1, ta.rend());
            }
            std::reverse(ta.begin(), ta.end());
        }
        for (int &x : ta) x = -x;
    }
    return v;
}

// The largest change from the nearest image of twin that changes no sign
// beyond 15 degrees; -1 when every image does.
int distortion(const std::vector<int> &star, const std::vector<int> &twin)
{
    int best = -1;
    for (const auto &v : images(twin)) {
        int d = 0;
        bool flip = false;
        for (size_t k = 0; k < star.size(); ++k) {
            flip |= star[k] * v[k] < 0 && std::min(std::abs(star[k]), std::abs(v[k])) > 15;
            d = std::max(d, std::abs(star[k] - v[k]));
        }
        if (!flip && (best < 0 || d < best)) best = d;
    }
    return best;
}

class TemplateData : public ::testing::Test {
protected:
    void SetUp() override
    {
        tprintf = hxtest::keepsaid;
        cptmpl();
        file = readrows();
    }
    rowsfile file;
};

TEST_F(TemplateData, RowsBySizeInTableOrder)
{
    ASSERT_EQ(ntmpl, 294);
    ASSERT_EQ(file.rows.size(), 294u);
    // Sizes 3 to 8, one more 7-ring, five more 8-rings, then the 9-rings.
    const struct {
        int first, last, size;
    } runs[] = {{1, 3, 3}, {4, 8, 4}, {9, 26, 5}, {27, 56, 6}, {57, 98, 7}, {99, 153, 8},
                {154, 154, 7}, {155, 159, 8}, {160, 294, 9}};
    for (const auto &r : runs)
        for (int i = r.first; i <= r.last; ++i) EXPECT_EQ(tmpls[i - 1].size, r.size) << "row " << i;
    for (const row &r : file.rows) {
        const tmpl &t = tmpls[r.num - 1];
        EXPECT_EQ(t.size, r.size) << r.num;
        EXPECT_EQ(t.energy, r.energy) << r.num;
        EXPECT_EQ(t.gamma, r.gamma) << r.num;
        EXPECT_EQ(t.ident, r.ident) << r.num;
    }
}

TEST_F(TemplateData, GivenRowsStayAsGiven)
{
    int given = 0;
    for (const row &r : file.rows) {
        if (r.given.empty()) continue;
        ++given;
        EXPECT_EQ(std::vector<int>(tmpls[r.num - 1].ta, tmpls[r.num - 1].ta + r.size), r.given) << r.num;
    }
    EXPECT_EQ(given, 68);
}

TEST_F(TemplateData, RowsFitTheirGammaAndFixedBonds)
{
    for (const row &r : file.rows) {
        const tmpl &t = tmpls[r.num - 1];
        const model &m = file.models.at(r.model);
        ASSERT_EQ(m.n, r.size) << r.num;
        // Four per ring atom, one less for each trigonal or linear one.
        const long nsp2 = std::count_if(m.hyb.begin(), m.hyb.end(), [](int h) { return h < 3; });
        EXPECT_EQ(4 * r.size - nsp2, r.gamma) << r.num << " " << r.ident;
        for (const auto &[k, v] : m.fixed) {
            if (v == 0) EXPECT_LE(std::abs(t.ta[k]), 5) << r.num << " " << r.ident << " bond " << k + 1;
            else EXPECT_GE(std::abs(t.ta[k]), 150) << r.num << " " << r.ident << " bond " << k + 1;
        }
    }
}

TEST_F(TemplateData, StarredRowsDistortTheirTwins)
{
    for (int i = 0; i < ntmpl; ++i) {
        const tmpl &t = tmpls[i];
        if (t.stars == 0) continue;
        ASSERT_NE(t.twin, nullptr) << t.ident;
        const int d = distortion(std::vector<int>(t.ta, t.ta + t.size),
                                 std::vector<int>(t.twin->ta, t.twin->ta + t.size));
        EXPECT_GE(d, 0) << "row " << i + 1 << " " << t.ident;
        EXPECT_LE(d, 60) << "row " << i + 1 << " " << t.ident;
    }
}

}  // namespace
