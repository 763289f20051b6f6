// Builders of small SD and RD records, and a harness that runs the MDL
// readers and writers directly on a text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "engine/mtext.h"
#include "engine/options.h"

namespace hxtest {

inline std::string atomline(double x, double y, double z, const char *sym, int chg = 0, int mass = 0, int par = 0)
{
    char b[128];
    std::snprintf(b, sizeof b, "%10.4f%10.4f%10.4f %-3s%2d%3d%3d  0  0  0  0  0  0  0  0  0\n", x, y, z, sym, mass,
                  chg, par);
    return b;
}

inline std::string bondline(int a, int b, int type, int stereo = 0)
{
    char s[64];
    std::snprintf(s, sizeof s, "%3d%3d%3d%3d  0  0  0\n", a, b, type, stereo);
    return s;
}

// One SD record: header (line 2 with the dimension code), counts line, the
// atom and bond lines, the property lines, "M  END", the data items, "$$$$".
inline std::string sdrec(const std::string &name, const std::vector<std::string> &atoms,
                         const std::vector<std::string> &bonds, const std::string &props = "",
                         const std::string &items = "", const char *dim = "2D")
{
    std::string r = name + "\n  hxtest  0101041230" + dim + "\n\n";
    char c[80];
    std::snprintf(c, sizeof c, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
    r += c;
    for (const std::string &a : atoms) r += a;
    for (const std::string &b : bonds) r += b;
    return r + props + "M  END\n" + items + "$$$$\n";
}

// A small usable record: ethanol in 2D.
inline std::string ethanol(const std::string &name)
{
    return sdrec(name, {atomline(0, 0, 0, "C"), atomline(1.3, 0.75, 0, "C"), atomline(2.6, 0, 0, "O")},
                 {bondline(1, 2, 1), bondline(2, 3, 1)}, "", "> <ID>\n" + name + "\n\n");
}

// The lines of a text, each with its line end.
inline std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> v;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size() - 1;
        v.push_back(text.substr(p, e - p + 1));
        p = e + 1;
    }
    return v;
}

// Points the line reader at a text and the output and message sinks at
// memory texts, as the engine call does, for direct calls of readers and
// writers.
class direct {
public:
    explicit direct(const std::string &input) : in_(input)
    {
        hx::engine::freetxt();
        hx::engine::opentxt(in_.data());
        hx::bgets = hx::engine::mbgets;
        hx::bputs = hx::engine::mbputs;
        hx::eputs = hx::engine::meputs;
        hx::tprintf = hx::eprintf;
        hx::genopt.tron = 1;
    }
    ~direct() { hx::engine::freetxt(); }
    direct(const direct &) = delete;
    direct &operator=(const direct &) = delete;

    std::string out() const
    {
        char *o = nullptr, *m = nullptr;
        hx::engine::gettxt(&o, &m);
        return o != nullptr ? o : "";
    }
    std::string msg() const
    {
        char *o = nullptr, *m = nullptr;
        hx::engine::gettxt(&o, &m);
        return m != nullptr ? m : "";
    }

private:
    std::string in_;
};

}  // namespace hxtest
