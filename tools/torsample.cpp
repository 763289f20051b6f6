// Reads SD records from standard input and prints, for every torsion p-a-b-q
// of every rotatable bond that the torsion library would look up (both outer
// atoms heavy), the torsion angle measured in the record (nan without 3D
// coordinates) and the library patterns that the search would try for it,
// in search order: a tab-separated line
//   record p a b q angle  level:pattern  level:pattern ...
// with the record's number in the input (from 1) and atoms numbered from 1;
// where level 0 lists the substituents of the central atoms by type, 1 by
// class (carbon, nitrogen, oxygen, sulphur; others by type) and 2 as any
// heavy atom. tools/torlibgen.py counts these into the library.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "builder/prepgeom.h"
#include "builder/torlib.h"
#include "data/sybtab.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "engine/options.h"
#include "formats/formats.h"
#include "perception/prepare.h"
#include "perception/structcheck.h"

using namespace hx;
using namespace hx::builder;

namespace {

int quiet(const char *, ...)
{
    return 0;
}

int classof(int t)
{
    switch (t) {
    case 1: case 2: case 3: case 4: case 33: return syb::CANY;
    case 5: case 6: case 7: case 11: case 19: case 28: case 31: return syb::NANY;
    case 8: case 9: case 32: return syb::OANY;
    case 10: case 18: case 29: case 30: return syb::SANY;
    default: return t;
    }
}

// The pattern as a library row: no substituent bonds; substituents by level.
std::string rowtext(torpat p, int level)
{
    for (tordesc &d : p.at)
        for (int i = 0; i < d.nnb; ++i) {
            d.nbbond[i] = 0;
            if (level == 1) d.nbtype[i] = static_cast<short>(classof(d.nbtype[i]));
            if (level == 2 && d.nbtype[i] != syb::H) d.nbtype[i] = syb::R;
        }
    torcanon(p);
    return tortext(p);
}

void widened(const torpat &p, std::vector<std::string> &out, std::set<std::string> &seen)
{
    for (int s : torsteps) {
        torpat w = p;
        if (!torwiden(w, s)) continue;
        torcanon(w);
        for (int level = 0; level < 3; ++level) {
            std::string t = std::to_string(level) + ":" + rowtext(w, level);
            if (seen.insert(t).second) out.push_back(t);
        }
    }
}

}  // namespace

int main()
{
    infp = stdin;
    tprintf = quiet;
    for (int rec = 1;; ++rec) {
        const int r = formats::rmdl(1, 0);
        if (r == 0) break;
        if (r < 2 || curmol == nullptr || curmol->nat == 0 || !perception::correct(0)) continue;
        const std::vector<vec3> given = xyz;
        perception::perceive(curmol);
        prepgeom();
        const bool has3d = r == 3 && given.size() >= static_cast<size_t>(curmol->nat);
        auto at = [&](int i) { return given[static_cast<size_t>(i - 1)]; };
        for (const torrec &t : torchain()) {
            for (int i = 0; i < t.npair; ++i) {
                if (curmol->at(t.pa[i]).sy == 1 || curmol->at(t.pd[i]).sy == 1) continue;
                const double ang = has3d ? torang(at(t.pa[i]), at(t.a), at(t.b), at(t.pd[i])) : notorsion;
                if (has3d && ang == notorsion) continue;
                std::vector<std::string> pats;
                std::set<std::string> seen;
                widened(t.patt[i], pats, seen);
                torpat r1 = t.patt[i];
                torred1(r1);
                widened(r1, pats, seen);
                torred2(r1);
                widened(r1, pats, seen);
                std::printf("%d\t%d\t%d\t%d\t%d\t", rec, t.pa[i], t.a, t.b, t.pd[i]);
                if (has3d) std::printf("%.1f", ang * 57.29577951308232);
                else std::printf("nan");
                for (const std::string &s : pats) std::printf("\t%s", s.c_str());
                std::printf("\n");
            }
        }
    }
    return 0;
}
