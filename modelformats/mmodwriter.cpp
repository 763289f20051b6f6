// The MacroModel writer: a header line with the atom count and the title,
// then one fixed-column line per atom with its type, its six bond slots,
// its coordinates and its name.
#include <cstdio>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/mmodtypes.h"
#include "modelformats/modelformats.h"

namespace hx::modelformats {

namespace {

constexpr int maxatoms = 99999;  // the five columns of the atom count and the partners
constexpr int rescols = 4;       // the columns of the residue name

}  // namespace

void wmmod(int)
{
    if (!typemodel("wmmod")) return;
    // The "%11.6f" columns of the coordinates.
    if (columnsfit("wmmod", maxatoms, -999.9999995, 9999.9999995)) {
        namewarn("wmmod", rescols);
        bprintf(" %5d  %-70.70s\n", curmol->nat, curmol->name);
        for (int i = 1; i <= curmol->nat; ++i) {
            const atom &x = curmol->at(i);
            char line[256];
            int len = std::snprintf(line, sizeof line, " %3d", mmodtyp(i));
            for (int k = 0; k < maxnb; ++k)
                len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %5d %1d", x.nb[k],
                                     x.nb[k] != 0 ? x.bo[k] : 0);
            const vec3 &c = xyz[static_cast<size_t>(i - 1)];
            bprintf("%s %11.6f %11.6f %11.6f %5d%c%c%4d%9.5f%9.5f %-4.4s %-4.4s\n", line, c[0], c[1], c[2], wresno, 'X',
                    ' ', 0, 0.0, 0.0, wresnam, pdbname(i));
        }
    }
    freework();
}

}  // namespace hx::modelformats
