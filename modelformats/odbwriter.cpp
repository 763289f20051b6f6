// The O datablock writer: the entries of one residue for the bonds_angles
// datablock of the O program, measured on the 3D model, with fixed
// standard deviations.
#include <cmath>
#include <string>
#include <vector>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "formats/ctxwrite.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/modelformats.h"
#include "modelformats/restraints.h"
#include "perception/prepare.h"

namespace hx::modelformats {

namespace {

// The names of atoms joined by blanks; pdbname keeps its blanks.
std::string names(std::initializer_list<int> atoms)
{
    std::string text;
    for (int a : atoms) {
        if (!text.empty()) text += ' ';
        text += pdbname(a);
    }
    return text;
}

void odbhead()
{
    char stamp[formats::histlinelen + 1];
    formats::histline(stamp);
    bprintf("! %s\n", stamp);
    if (curmol->name[0] != '\0') bprintf("! %s\n", curmol->name);
    bprintf("!\n!!!!! ADD THIS FILE TO YOUR .bonds_angles DATABLOCK !!!!!\n");
    bprintf("!!!!! THEN UPDATE .bonds_angles DATABLOCK HEADER !!!!!\n!\n\n");
    bprintf("residue %s\n", wresnam);
}

void odbbond()
{
    bprintf("!\n! Bond lengths\n!\n");
    // The string that names returns is a temporary; it lives until the bprintf call ends, so
    // c_str() stays valid here.
    for (const bondrow &b : bonds) bprintf("bond_distance %s %.3f 0.020\n", names({b.a, b.b}).c_str(), bonddist(b.a, b.b));
}

void odbangl()
{
    bprintf("!\n! Bond angles\n!\n");
    eachangle([](int i, int j, int k) {
        bprintf("bond_angle %s %.2f 2.00\n", names({i, j, k}).c_str(), angdeg(i, j, k));
    });
}

void odbtors()
{
    bprintf("!\n! Dihedral angles (fixed and flexible)\n!\n");
    eachtorsion([](int row, int i, int a, int b, int l) {
        double t = 0.0;
        // A torsion that tordeg cannot measure is left out, since t would still hold its initial
        // 0.
        if (!tordeg(i, a, b, l, t)) return;
        const std::string text = names({i, a, b, l});
        const char *cls = nullptr;
        if (fixclass(row, cls))
            bprintf("torsion_fixed %s %.2f 2.00\n! %s \n", text.c_str(), std::fabs(t) >= 90.0 ? 180.0 : 0.0, cls);
        else
            bprintf("torsion_flexible %s %.2f 20.00\n", text.c_str(), t);
    });
}

void odbimpr()
{
    bprintf("!\n! Improper torsions\n!\n");
    // The first pass writes the flat centres and the second the chiral ones, so an atom that
    // passes both tests gets an entry in each.
    for (bool chiral : {false, true})
        for (int a = 1; a <= curmol->nat; ++a) {
            if (!(chiral ? chiralcentre(a) : flatcentre(a))) continue;
            const std::vector<int> q = impratoms(a, chiral);
            std::string text;
            for (int x : q) (text += pdbname(x)) += ' ';
            double t = 0.0;
            // A flat centre has the fixed target 0.00 and needs no measurement. A chiral centre
            // takes the measured torsion, whose sign carries its handedness, and is skipped when
            // tordeg fails.
            if (!chiral)
                bprintf("torsion_fixed %s 0.00 2.00\n! flat\n", text.c_str());
            else if (tordeg(q[0], q[1], q[2], q[3], t))
                bprintf("torsion_fixed %s %.2f 2.00\n! chiral\n", text.c_str(), t);
        }
}

}  // namespace

void wodb(int)
{
    // Both checks come before any output, so a refused model leaves no partial entry behind.
    if (!has3d("wodb") || !measurable("wodb")) return;
    perception::perceive(curmol);
    // The result is kept so that freework runs at the end only if odbtyp reported a set-up; the
    // blocks in between are written before that release.
    const int ran = perception::odbtyp();
    namewarn("wodb", 0);
    odbhead();
    odbbond();
    odbangl();
    odbtors();
    odbimpr();
    if (ran) freework();
}

}  // namespace hx::modelformats
