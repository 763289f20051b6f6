// The records of an SD text as the tests measure them: name, atoms with
// their coordinates, bonds.
#pragma once

#include <array>
#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace hxtest {

// Turns SD text into plain records and measures geometry on them, independently of the engine's
// own data structures. sdrecords() does the reading; the distance, angle, torsion and contact
// functions then work on one record through the small vector helpers. Atom numbers in bonds and
// function arguments count from 1, while the atoms vector counts from 0, hence the - 1 at each
// access.
struct sdatom {
    std::string el;
    std::array<double, 3> p;
};
struct sdbond {
    int a, b, order;  // atoms from 1
};
struct sdrecord {
    std::string name;
    std::vector<sdatom> atoms;
    std::vector<sdbond> bonds;
};

// Reads by fixed columns, not by blanks, because full fields touch: counts of "120125" mean 120
// atoms and 125 bonds. A numeric field without a number makes std::stoi or std::stod throw.
inline std::vector<sdrecord> sdrecords(const std::string &text)
{
    std::vector<sdrecord> recs;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        sdrecord r;
        r.name = line;
        std::string skip;
        std::getline(in, skip);
        std::getline(in, skip);
        std::string counts;
        // A missing or short counts line ends the reading, so blank lines after the last record
        // add nothing.
        if (!std::getline(in, counts) || counts.size() < 6) break;
        const int na = std::stoi(counts.substr(0, 3));
        const int nb = std::stoi(counts.substr(3, 3));
        // The count is tested before getline; the other way round the loop would swallow the first
        // bond line.
        for (int i = 0; i < na && std::getline(in, line); ++i) {
            sdatom a;
            a.p = {std::stod(line.substr(0, 10)), std::stod(line.substr(10, 10)), std::stod(line.substr(20, 10))};
            // Extraction through a stream drops the blanks that pad the symbol.
            std::istringstream el(line.substr(31, 3));
            el >> a.el;
            r.atoms.push_back(a);
        }
        for (int i = 0; i < nb && std::getline(in, line); ++i)
            r.bonds.push_back({std::stoi(line.substr(0, 3)), std::stoi(line.substr(3, 3)), std::stoi(line.substr(6, 3))});
        // Skips the property lines. The end of the text stops it as well, so a last record without
        // a delimiter is still kept.
        while (std::getline(in, line) && line != "$$$$") {
        }
        recs.push_back(r);
    }
    return recs;
}

inline std::array<double, 3> sdsub(const std::array<double, 3> &p, const std::array<double, 3> &q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}
inline double sddot(const std::array<double, 3> &u, const std::array<double, 3> &v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}
inline std::array<double, 3> sdcross(const std::array<double, 3> &u, const std::array<double, 3> &v)
{
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Distance, angle at b and torsion a-b-c-d (degrees) between atoms from 1.
inline double sddist(const sdrecord &r, int a, int b)
{
    const auto d = sdsub(r.atoms[static_cast<size_t>(a - 1)].p, r.atoms[static_cast<size_t>(b - 1)].p);
    return std::sqrt(sddot(d, d));
}
inline double sdangle(const sdrecord &r, int a, int b, int c)
{
    const auto u = sdsub(r.atoms[static_cast<size_t>(a - 1)].p, r.atoms[static_cast<size_t>(b - 1)].p);
    const auto v = sdsub(r.atoms[static_cast<size_t>(c - 1)].p, r.atoms[static_cast<size_t>(b - 1)].p);
    const double x = sddot(u, v) / std::sqrt(sddot(u, u) * sddot(v, v));
    // Rounding can push the cosine of a straight angle just beyond -1, where acos gives no number;
    // the clamp prevents that.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, x))) * 180.0 / M_PI;
}
inline double sdtorsion(const sdrecord &r, int a, int b, int c, int d)
{
    const auto &pa = r.atoms[static_cast<size_t>(a - 1)].p, &pb = r.atoms[static_cast<size_t>(b - 1)].p;
    const auto &pc = r.atoms[static_cast<size_t>(c - 1)].p, &pd = r.atoms[static_cast<size_t>(d - 1)].p;
    const auto b1 = sdsub(pb, pa), b2 = sdsub(pc, pb), b3 = sdsub(pd, pc);
    const auto n1 = sdcross(b1, b2), n2 = sdcross(b2, b3);
    // n1 x n2 lies along b2, so y carries the sign of the torsion. For a (1,0,0), b (0,0,0), c
    // (0,0,1), d (0,1,1) y is 1 and n1.n2 is 0, which gives +90.
    const double y = sddot(sdcross(n1, n2), b2) / std::sqrt(sddot(b2, b2));
    return std::atan2(y, sddot(n1, n2)) * 180.0 / M_PI;
}

// Bond counts between all atoms of a record (from 1), -1 when unconnected.
inline std::vector<std::vector<int>> bondcounts(const sdrecord &r)
{
    const size_t n = r.atoms.size();
    std::vector<std::vector<int>> nb(n + 1);
    for (const auto &b : r.bonds) {
        nb[static_cast<size_t>(b.a)].push_back(b.b);
        nb[static_cast<size_t>(b.b)].push_back(b.a);
    }
    // -1 also marks atoms not yet visited. The breadth-first search sets each entry once, at the
    // first and therefore shortest arrival: in a chain 1-2-3, d[1][3] becomes 2.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(n + 1, -1));
    for (size_t s = 1; s <= n; ++s) {
        std::deque<int> q{static_cast<int>(s)};
        d[s][s] = 0;
        while (!q.empty()) {
            const int a = q.front();
            q.pop_front();
            for (int b : nb[static_cast<size_t>(a)])
                if (d[s][static_cast<size_t>(b)] < 0) {
                    d[s][static_cast<size_t>(b)] = d[s][static_cast<size_t>(a)] + 1;
                    q.push_back(b);
                }
        }
    }
    return d;
}

// Shortest distance between heavy atoms more than three bonds apart.
inline double closestcontact(const sdrecord &r)
{
    const auto d = bondcounts(r);
    // Returned unchanged when no pair qualifies, as for butane, whose end carbons are three bonds
    // apart.
    double best = 1e9;
    const size_t n = r.atoms.size();
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = i + 1; j <= n; ++j) {
            // Unconnected pairs have -1 and are kept, so contacts between separate fragments count
            // too.
            if (r.atoms[i - 1].el == "H" || r.atoms[j - 1].el == "H" || (d[i][j] >= 0 && d[i][j] <= 3)) continue;
            best = std::fmin(best, sddist(r, static_cast<int>(i), static_cast<int>(j)));
        }
    return best;
}

}  // namespace hxtest
