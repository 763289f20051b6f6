// The built-in ring templates row by row against the model rings of
// tools/ringtmpl_rows.txt: the given rows as given, gamma and the fixed bonds
// consistent with the model, starred rows distortions of their twins, and
// every row built on its model ring from standard values into a closed ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/intcoord.h"
#include "core/linbuf.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "rings/ringskel.h"
#include "rings/templates.h"
#include "tests/rings/ringsys.h"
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
    std::vector<bool> exo;     // per atom: carries an exocyclic =O
    bool arom = false;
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
    m.exo.assign(static_cast<size_t>(n), false);
    auto at = [n](int k) { return static_cast<size_t>(((k % n) + n) % n); };
    for (const std::string &f : fields) {
        const std::string key = f.substr(0, f.find('=')), val = f.substr(f.find('=') + 1);
        if (key == "arom") {
            m.arom = true;
            for (int k = 0; k < n; ++k) m.fixed[k] = 0, m.hyb[at(k)] = 2, m.order[at(k)] = 4;
        } else if (key == "db" || key == "conj") {
            for (auto &[k, c] : items(val)) {
                m.fixed[k] = c == "c" ? 0 : 180;
                m.hyb[at(k)] = m.hyb[at(k + 1)] = 2;
                if (key == "db") m.order[at(k)] = 2;
            }
        } else if (key == "exo") {
            for (auto &[a, c] : items(val)) m.hyb[at(a)] = 2, m.exo[at(a)] = true;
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
        } else if (key == "trans") {
            // how the derivation minimises; nothing the table reads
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

// SMILES of a model ring, its ring atoms in ring order; labels[i] is the
// label the reader gives ring atom i. Aromatic rings of odd size carry the
// charge that makes them aromatic on their last atom; stereo marks are left
// out, as the lengths and angles of the build do not depend on them.
std::string smilesof(const model &m, std::vector<int> &labels)
{
    std::string s;
    int label = 0;
    labels.clear();
    for (int i = 0; i < m.n; ++i) {
        const auto h = m.het.find(i);
        std::string atom = h != m.het.end() ? h->second : "C";
        if (m.arom) atom = i + 1 < m.n || m.n % 2 == 0 ? "c" : m.n == 5 ? "[cH-]" : "[cH+]";
        s += atom;
        labels.push_back(++label);
        if (i == 0) s += "1";
        if (m.exo[static_cast<size_t>(i)]) s += "(=O)", ++label;
        const int o = m.order[static_cast<size_t>(i)];
        const std::string bond = o == 2 ? "=" : o == 3 ? "#" : "";
        if (i + 1 < m.n) s += bond;
        else s += bond + "1";
    }
    return s;
}

// The model's atom that member k of the ring record is, and the model's
// ring bond that record bond k (members k, k+1) is: the record's members
// are the model's atoms rotated and maybe reversed.
std::vector<int> recordatoms(const hx::ringconf::ringrec &r, const std::vector<int> &labels)
{
    std::vector<int> atom;
    for (int k = 0; k < r.size; ++k)
        atom.push_back(static_cast<int>(std::find(labels.begin(), labels.end(), r.ids[k]) - labels.begin()));
    return atom;
}

std::vector<int> recordbonds(const std::vector<int> &atom)
{
    const int n = static_cast<int>(atom.size());
    std::vector<int> bond;
    for (int k = 0; k < n; ++k) {
        const int a = atom[static_cast<size_t>(k)], b = atom[static_cast<size_t>((k + 1) % n)];
        bond.push_back(b == (a + 1) % n ? a : b);
    }
    return bond;
}

// The model ring of a SMILES text set up as the ring builder sets up a lone
// ring, its targets reset to the standard values; false when unreadable.
bool setupmodel(hxtest::ringsys &s, const model &m, std::vector<int> &atom)
{
    std::vector<int> labels;
    if (!hxtest::setupring(s, smilesof(m, labels)) || ringrecs.size() != 1 || ringrecs.front()->size != m.n)
        return false;
    atom = recordatoms(*ringrecs.front(), labels);
    ringtarg();
    return true;
}

// The closure error of torsions ta (model ring order) on the model ring,
// from the standard values with every angle and torsion free, as a lone
// ring is closed.
double closeerr(const model &m, const std::vector<int> &ta)
{
    hxtest::ringsys s;
    std::vector<int> atom;
    if (!setupmodel(s, m, atom)) return -1.0;
    ringrec &rec = *ringrecs.front();
    const std::vector<int> bond = recordbonds(atom);
    for (int k = 0; k < m.n; ++k) rec.ta[k] = ta[static_cast<size_t>(bond[static_cast<size_t>(k)])];
    planrang();
    ringtorcon();
    const int n = rec.size;
    auto la = [&](int k) { return rec.ids[((k % n) + n) % n]; };
    std::vector<double> bl(static_cast<size_t>(n)), ba(bl), tt(bl);
    const std::vector<int> free(static_cast<size_t>(n), 1);
    for (int k = 0; k < n; ++k) {
        bl[static_cast<size_t>(k)] = builder::getbl(la(k), la(k + 1), builder::iccur);
        ba[static_cast<size_t>(k)] = builder::getba(la(k - 1), la(k), la(k + 1), builder::iccur);
        tt[static_cast<size_t>(k)] = builder::getta(la(k - 1), la(k), la(k + 1), la(k + 2), builder::iccur);
    }
    return ringclos(n, bl.data(), ba.data(), tt.data(), free.data(), free.data());
}

// The rows published with their torsions: all of sizes 3 to 6 and the
// telling rows of sizes 7 to 9. Two of them do not close on their model
// ring within the closure's 20 passes and were mended to the nearest
// torsions that do: the tub of cyclooctatetraene (row 149) swings at
// 0.021 A, and the cumulated 9-ring (row 294), whose allene bonds are held
// at 0, stays 1.456 A open; mended, they close to 0.003 A.
TEST_F(TemplateData, GivenRowsArePublishedOrListedMends)
{
    const std::map<int, std::vector<int>> published = {
        {1, {0, 0, 0}},
        {2, {0, 0, 0}},
        {3, {0, 0, 0}},
        {4, {30, -30, 30, -30}},
        {5, {50, -50, 50, -50}},
        {6, {0, 0, 0, 0}},
        {7, {0, 0, 0, 0}},
        {8, {0, 0, 0, 0}},
        {9, {0, 30, -60, 60, -30}},
        {10, {0, 40, -60, 60, -40}},
        {11, {0, 30, -30, 30, -30}},
        {12, {-30, 30, -60, 30, -30}},
        {13, {0, 0, 0, 30, -30}},
        {14, {0, 0, 0, 0, 0}},
        {15, {0, 30, -60, 60, -30}},
        {16, {-30, 30, -60, 30, -30}},
        {17, {0, 0, 0, 0, 0}},
        {18, {0, 30, -30, 30, -30}},
        {19, {0, 30, -60, 60, -30}},
        {20, {0, 0, 0, 0, 0}},
        {21, {0, 0, 0, 0, 0}},
        {22, {0, 30, -30, 30, -30}},
        {23, {0, 30, -60, 60, -30}},
        {24, {0, 0, -30, 30, -30}},
        {25, {0, 0, 0, 0, 0}},
        {26, {0, 0, 0, 0, 0}},
        {27, {-60, 60, -60, 60, -60, 60}},
        {28, {-30, 30, -30, 60, -60, 60}},
        {29, {-90, 90, -60, 60, -60, 60}},
        {30, {0, 30, -60, 60, -60, 30}},
        {31, {0, 30, -30, 30, -30, 30}},
        {32, {-30, 30, -30, 30, -30, 30}},
        {33, {0, 0, 30, -60, 60, -30}},
        {34, {33, -70, 33, 33, -70, 33}},
        {35, {30, -60, 30, 30, -60, 30}},
        {36, {0, 60, -60, 0, 60, -60}},
        {37, {-26, -31, 55, -26, -31, 55}},
        {38, {0, -16, 60, -60, 60, -16}},
        {39, {0, -16, 60, -30, 60, -16}},
        {40, {0, 0, 30, -60, 60, -30}},
        {41, {0, -16, 30, -30, 30, -16}},
        {42, {0, 50, -50, 0, 50, -50}},
        {43, {0, 60, -60, 0, 60, -60}},
        {44, {0, 0, -30, 60, -60, 30}},
        {45, {0, 0, -10, 30, -30, 10}},
        {46, {0, 30, 0, -60, 60, -60}},
        {47, {0, 30, 0, -60, 90, -60}},
        {48, {0, 0, 30, -60, 60, -30}},
        {49, {0, 17, 0, -34, 47, -34}},
        {50, {0, 30, 0, -30, 60, -30}},
        {51, {0, 0, 0, -30, 60, -30}},
        {52, {0, -15, 15, 0, -15, 15}},
        {53, {0, -34, 34, 0, -34, 34}},
        {54, {0, -60, 60, 0, -60, 60}},
        {55, {0, 0, 0, 0, 0, 0}},
        {56, {0, 0, 0, 0, 0, 0}},
        {57, {60, -60, 90, -40, -40, 90, -60}},
        {64, {0, -80, 100, -60, 60, -100, 80}},
        {98, {0, 0, 0, 0, 0, 0, 0}},
        {99, {-113, 76, -76, 113, -44, -76, 76, 44}},
        {108, {-76, 113, -113, 76, -76, 113, -113, 76}},
        {112, {97, -97, 97, -97, 97, -97, 97, -97}},
        {149, {0, 70, 0, -70, 0, 70, 0, -70}},
        {153, {0, 0, 0, 0, 0, 0, 0, 0}},
        {154, {0, 0, 25, 40, -90, 40, 25}},
        {160, {-60, 120, -60, -60, 120, -60, -60, 120, -60}},
        {293, {0, 0, 0, 0, 90, 0, -90, 0, 60}},
        {294, {0, 0, 0, -90, 60, 60, -110, 60, -60}},
    };
    const struct {
        int num;
        std::vector<int> mended;
        double minerr;  // the published torsions close no better
    } mends[] = {{149, {0, 71, 0, -71, 0, 70, 0, -70}, 0.01}, {294, {0, 0, 0, -92, 68, 76, -128, 70, -56}, 1.0}};
    ASSERT_EQ(published.size(), 68u);
    std::map<int, std::vector<int>> want = published;
    for (const auto &m : mends) want[m.num] = m.mended;
    for (const auto &[num, ta] : want) {
        const tmpl &t = tmpls[num - 1];
        ASSERT_EQ(static_cast<size_t>(t.size), ta.size()) << num;
        EXPECT_EQ(std::vector<int>(t.ta, t.ta + t.size), ta) << "row " << num << " " << t.ident;
    }
    // The rows file gives the same rows and no others.
    int given = 0;
    for (const row &r : file.rows) {
        if (r.given.empty()) continue;
        ++given;
        ASSERT_TRUE(want.count(r.num)) << r.num;
        EXPECT_EQ(r.given, want.at(r.num)) << r.num;
    }
    EXPECT_EQ(given, 68);
    for (const auto &m : mends) {
        const auto r = std::find_if(file.rows.begin(), file.rows.end(), [&](const row &x) { return x.num == m.num; });
        ASSERT_NE(r, file.rows.end()) << m.num;
        const model &mod = file.models.at(r->model);
        const double asgiven = closeerr(mod, published.at(m.num)), mended = closeerr(mod, m.mended);
        EXPECT_GE(asgiven, m.minerr) << "row " << m.num;
        EXPECT_GE(mended, 0.0) << "row " << m.num;
        EXPECT_LT(mended, 0.01) << "row " << m.num;
    }
}

// tools/ringtmpl_stdval.txt holds the lengths and angles the ring builder
// starts from on every model ring (the derivation closes its rows with
// them): the file is what the engine sets up. With HALVEX_RINGSTD_WRITE set
// the test writes the file instead.
TEST_F(TemplateData, StandardValuesFileIsWhatTheBuilderSetsUp)
{
    const std::string path = std::string(HALVEX_SOURCE_DIR) + "/tools/ringtmpl_stdval.txt";
    std::map<std::string, std::vector<double>> filed;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string name;
        if (!(w >> name) || name[0] == '#') continue;
        for (double x; w >> x;) filed[name].push_back(x);
    }
    std::ostringstream out;
    out << "# Lengths of ring bonds 1..n (Angstrom) and angles at ring atoms 1..n\n"
           "# (degrees) that the ring builder starts from on the model rings of\n"
           "# tools/ringtmpl_rows.txt; written by tests/rings/templatedata_test.cpp\n"
           "# (HALVEX_RINGSTD_WRITE=1 build/halvex_tests --gtest_filter=TemplateData.Standard*).\n";
    for (const auto &[name, m] : file.models) {
        hxtest::ringsys s;
        std::vector<int> atom;
        ASSERT_TRUE(setupmodel(s, m, atom)) << name;
        const ringrec &rec = *ringrecs.front();
        const int n = m.n;
        const std::vector<int> bond = recordbonds(atom);
        std::vector<double> v(static_cast<size_t>(2 * n));
        for (int k = 0; k < n; ++k) {
            const int a = rec.ids[k], b = rec.ids[k + 1], c = rec.ids[(k + 2) % n];
            v[static_cast<size_t>(bond[static_cast<size_t>(k)])] = builder::getbl(a, b, builder::iccur);
            v[static_cast<size_t>(n + atom[static_cast<size_t>((k + 1) % n)])] =
                builder::getba(a, b, c, builder::iccur) / builder::degrad;
        }
        out << name;
        char buf[32];
        for (size_t i = 0; i < v.size(); ++i) {
            std::snprintf(buf, sizeof buf, i < static_cast<size_t>(n) ? " %.4f" : " %.3f", v[i]);
            out << buf;
        }
        out << "\n";
        const auto f = filed.find(name);
        if (std::getenv("HALVEX_RINGSTD_WRITE")) continue;
        ASSERT_NE(f, filed.end()) << name << " missing in " << path;
        ASSERT_EQ(f->second.size(), v.size()) << name;
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(f->second[i], v[i], i < static_cast<size_t>(n) ? 6e-5 : 6e-4) << name << " " << i;
    }
    if (std::getenv("HALVEX_RINGSTD_WRITE")) std::ofstream(path) << out.str();
}

// Every row built on its model ring as the ring builder builds a lone ring
// (targets from the standard values, the row's torsions, ring closure,
// atoms placed): the closure comes back to its start within its pass limit,
// the built ring keeps every ring bond at its standard length (the closing
// one included), no ring angle leaves the angle it was built from by more
// than 15 degrees, and no two ring atoms three or more bonds apart come
// closer than 2.2 Angstrom.
TEST_F(TemplateData, EveryRowClosesFromStandardValues)
{
    constexpr double closetol = 0.01, bondtol = 0.03, angletol = 15.0, mindist = 2.2;
    for (const row &r : file.rows) {
        const model &m = file.models.at(r.model);
        hxtest::ringsys s;
        std::vector<int> atom;
        ASSERT_TRUE(setupmodel(s, m, atom)) << r.num << " " << r.model;
        ringrec &rec = *ringrecs.front();
        const std::vector<int> bond = recordbonds(atom);
        const tmpl &t = tmpls[r.num - 1];
        for (int k = 0; k < r.size; ++k) rec.ta[k] = t.ta[bond[static_cast<size_t>(k)]];
        planrang();
        ringtorcon();
        // The lone ring is built in member order from these targets.
        const int n = rec.size;
        auto la = [&](int k) { return rec.ids[((k % n) + n) % n]; };
        std::vector<double> bl(static_cast<size_t>(n)), ba(bl), ta(bl);
        const std::vector<int> free(static_cast<size_t>(n), 1);
        for (int k = 0; k < n; ++k) {
            bl[static_cast<size_t>(k)] = builder::getbl(la(k), la(k + 1), builder::iccur);
            ba[static_cast<size_t>(k)] = builder::getba(la(k - 1), la(k), la(k + 1), builder::iccur);
            ta[static_cast<size_t>(k)] = builder::getta(la(k - 1), la(k), la(k + 1), la(k + 2), builder::iccur);
        }
        const std::vector<double> start = ba;
        const double err = ringclos(n, bl.data(), ba.data(), ta.data(), free.data(), free.data());
        EXPECT_TRUE(err >= 0.0 && err < closetol) << "row " << r.num << " " << r.ident << " closes to " << err;
        ASSERT_EQ(rskelet(0), 1) << r.num << " " << r.ident;
        auto p = [&](int k) { return xyz[static_cast<size_t>(rec.members[((k % n) + n) % n] - 1)]; };
        double worstbond = 0.0, worstangle = 0.0, nearest = 99.0;
        for (int k = 0; k < n; ++k) {
            worstbond = std::max(worstbond, std::fabs(dist3(p(k), p(k + 1)) - bl[static_cast<size_t>(k)]));
            worstangle = std::max(worstangle, std::fabs(angle3(p(k - 1), p(k), p(k + 1)) - start[static_cast<size_t>(k)]));
            for (int j = k + 3; j <= k + n - 3; ++j) nearest = std::min(nearest, dist3(p(k), p(j)));
        }
        EXPECT_LE(worstbond, bondtol) << "row " << r.num << " " << r.ident << " does not close";
        EXPECT_LE(worstangle / builder::degrad, angletol) << "row " << r.num << " " << r.ident;
        EXPECT_GE(nearest, mindist) << "row " << r.num << " " << r.ident;
    }
}

}  // namespace
