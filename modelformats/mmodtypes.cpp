/*
 * Scores the rows of mmodtab that share an atom's element and keeps the closest, then lets the
 * neighbour of a hydrogen or the bonds of an oxygen override that choice. Carbon radicals are
 * settled before the table is read. The set-up in typemodel has to come first, because the scoring
 * reads the geometry labels of curmol.
 */
#include "modelformats/mmodtypes.h"

#include <cstdlib>

#include "data/mmodtab.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "modelformats/fixedcolumns.h"
#include "perception/prepare.h"

namespace hx::modelformats {

namespace {

constexpr int carbon = 6, hydrogen = 1, nitrogen = 7, oxygen = 8, sulfur = 16;
constexpr int terminal = 1;      // geometry type of a terminal atom: any geometry fits it
constexpr int typeradical = 12;  // carbon radical
constexpr int typedummy = 61;    // an element without a row
constexpr int honcarbon = 41, honoxygen = 42, honnitrogen = 43;
constexpr int ocarbonyl = 15, oether = 16, ohydroxy = 17, ocarboxylate = 18;

}  // namespace

int mmodtyp(int a)
{
    const atom &x = curmol->at(a);
    if (x.sy == carbon && x.ra != 0) return typeradical;
    const int geo = geooflabel(x.la);
    int best = typedummy, bestscore = 0;
    bool found = false;
    for (const mmodtype *r = mmodtab; r->type != 0; ++r) {
        if (r->element != x.sy) continue;
        const int geoterm = geo == terminal || r->geometry == terminal ? 0 : std::abs(geo - r->geometry);
        // A row one charge unit off scores 10 and loses to one two hydrogens off, which scores 2;
        // one step of geometry costs 1000.
        const int score = std::abs(x.ha - r->hydrogens) + 10 * std::abs(x.ch - r->charge) + 1000 * geoterm;
        // The strict comparison keeps the earlier row on a tie, so the order of mmodtab matters.
        if (!found || score < bestscore) {
            best = r->type;
            bestscore = score;
            found = true;
        }
    }
    if (!found) return typedummy;
    if (x.sy == hydrogen) {
        const int nb = core::firstnb(a);
        const int e = nb != 0 ? curmol->at(nb).sy : 0;
        if (e == carbon || e == sulfur) return honcarbon;
        if (e == oxygen) return honoxygen;
        if (e == nitrogen) return honnitrogen;
        return best;
    }
    // An oxygen that meets none of these four cases keeps the type of its best row.
    if (x.sy == oxygen) {
        const int n = core::nconn(a), sum = core::valsum(a);
        if (n == 1 && sum == 2) return ocarbonyl;
        if (n == 2 && sum == 2) return oether;
        if (n == 1 && sum == 1 && x.ha == 1) return ohydroxy;
        if (n == 1 && sum == 1 && x.ch == -1) return ocarboxylate;
    }
    return best;
}

bool typemodel(const char *writer)
{
    if (!has3d(writer)) return false;
    perception::perceive(curmol);
    perception::maetyp();
    return true;
}

}  // namespace hx::modelformats
