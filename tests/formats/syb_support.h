// Builders of small MOL2 and MOL records, and the structure of an SD record
// the engine wrote, for the tests of the SYBYL readers.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace hxtest {

struct m2atom {
    const char *name;
    const char *type;
    double x = 0, y = 0, z = 0;
    double q = 0;
};

struct m2bond {
    int a, b;
    const char *type;
};

// One MOL2 record: MOLECULE (name, counts, SMALL, charge type), ATOM, BOND
// and what follows them (sets, rotatable bonds, other records).
inline std::string mol2rec(const std::string &name, const std::vector<m2atom> &atoms,
                           const std::vector<m2bond> &bonds, const std::string &tail = "",
                           const char *chgtype = "GASTEIGER", int nsets = 0)
{
    char b[256];
    std::string r = "@<TRIPOS>MOLECULE\n" + name + "\n";
    std::snprintf(b, sizeof b, " %zu %zu 0 0 %d\nSMALL\n%s\n\n@<TRIPOS>ATOM\n", atoms.size(), bonds.size(), nsets,
                  chgtype);
    r += b;
    int k = 0;
    for (const m2atom &a : atoms) {
        // Atoms without coordinates are spread along x.
        const double x = a.x == 0 && a.y == 0 && a.z == 0 ? 1.5 * k : a.x;
        std::snprintf(b, sizeof b, "%7d %-8s %9.4f %9.4f %9.4f %-6s 1  UNL1 %10.4f\n", ++k, a.name, x, a.y, a.z,
                      a.type, a.q);
        r += b;
    }
    r += "@<TRIPOS>BOND\n";
    k = 0;
    for (const m2bond &x : bonds) {
        std::snprintf(b, sizeof b, "%6d%6d%6d    %s\n", ++k, x.a, x.b, x.type);
        r += b;
    }
    return r + tail;
}

// One atom of the fixed-column MOL format: number, type code, x, y, z, name.
inline std::string molatom(int n, int type, double x, double y, double z, const char *name)
{
    char b[128];
    std::snprintf(b, sizeof b, "%4d%4d%9.4f%9.4f%9.4f %-6s\n", n, type, x, y, z, name);
    return b;
}

inline std::string molbond(int n, int a, int b, int type)
{
    char s[64];
    std::snprintf(s, sizeof s, "%4d%4d%4d         %4d\n", n, a, b, type);
    return s;
}

// One MOL record: the molecule record with its atoms, the bond record and
// the feature record (its lines given as they are).
inline std::string molrec(const std::string &name, const std::vector<std::string> &atoms,
                          const std::vector<std::string> &bonds, const std::vector<std::string> &features = {})
{
    char b[128];
    std::snprintf(b, sizeof b, "%4zu MOL          %-20s\n", atoms.size(), name.c_str());
    std::string r = b;
    for (const std::string &a : atoms) r += a;
    std::snprintf(b, sizeof b, "%4zu MOL\n", bonds.size());
    r += b;
    for (const std::string &x : bonds) r += x;
    std::snprintf(b, sizeof b, "%4zu MOL\n", features.size());
    r += b;
    for (const std::string &x : features) r += x;
    return r;
}

// The structure of one SD record: element symbols, charges and places (in
// thousandths of an angstrom) by atom (from 1), bond orders by atom pair
// (lower number first).
struct sdmol {
    std::string name;
    std::vector<std::string> sym{""};
    std::vector<int> chg{0};
    std::vector<std::tuple<long, long, long>> at{{0, 0, 0}};
    std::map<std::pair<int, int>, int> bo;

    int order(int a, int b) const
    {
        const auto f = bo.find(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        return f == bo.end() ? 0 : f->second;
    }
    // The charges as "atom:charge" of every charged atom.
    std::string charges() const
    {
        std::string s;
        for (size_t i = 1; i < chg.size(); ++i)
            if (chg[i] != 0) s += (s.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(chg[i]);
        return s;
    }
};

// The records of an SD text.
inline std::vector<sdmol> sdmols(const std::string &text)
{
    std::vector<sdmol> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find("$$$$\n", p);
        if (e == std::string::npos) break;
        std::vector<std::string> l;
        for (size_t q = p; q < e;) {
            size_t n = text.find('\n', q);
            l.push_back(text.substr(q, n - q));
            q = n + 1;
        }
        p = e + 5;
        if (l.size() < 4) continue;
        sdmol m;
        m.name = l[0];
        const int na = std::atoi(l[3].substr(0, 3).c_str()), nb = std::atoi(l[3].substr(3, 3).c_str());
        for (int i = 0; i < na && 4 + i < static_cast<int>(l.size()); ++i) {
            const std::string &a = l[static_cast<size_t>(4 + i)];
            std::string s = a.substr(31, 3);
            while (!s.empty() && s.back() == ' ') s.pop_back();
            m.sym.push_back(s);
            const int c = std::atoi(a.substr(36, 3).c_str());
            m.chg.push_back(c == 0 ? 0 : 4 - c);
            auto milli = [&](size_t col) { return std::lround(std::atof(a.substr(col, 10).c_str()) * 1000.0); };
            m.at.emplace_back(milli(0), milli(10), milli(20));
        }
        for (int j = 0; j < nb && 4 + na + j < static_cast<int>(l.size()); ++j) {
            const std::string &x = l[static_cast<size_t>(4 + na + j)];
            const int a = std::atoi(x.substr(0, 3).c_str()), b = std::atoi(x.substr(3, 3).c_str());
            m.bo[a < b ? std::make_pair(a, b) : std::make_pair(b, a)] = std::atoi(x.substr(6, 3).c_str());
        }
        // "M  CHG" lines replace the charges of the atom block.
        bool chgline = false;
        for (size_t k = static_cast<size_t>(4 + na + nb); k < l.size(); ++k) {
            if (l[k].rfind("M  CHG", 0) != 0) continue;
            if (!chgline) std::fill(m.chg.begin(), m.chg.end(), 0);
            chgline = true;
            const int n = std::atoi(l[k].substr(6, 3).c_str());
            for (int t = 0; t < n; ++t) {
                const int a = std::atoi(l[k].substr(9 + 8 * static_cast<size_t>(t), 4).c_str());
                const int c = std::atoi(l[k].substr(13 + 8 * static_cast<size_t>(t), 4).c_str());
                if (a >= 1 && a < static_cast<int>(m.chg.size())) m.chg[static_cast<size_t>(a)] = c;
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace hxtest
