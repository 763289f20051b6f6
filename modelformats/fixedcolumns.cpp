#include "modelformats/fixedcolumns.h"

#include <cmath>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"

namespace hx::modelformats {

bool columnsfit(const char *writer, int maxatoms, double lo, double hi)
{
    if (curmol->nat > maxatoms) {
        tprintf("ERROR %s(): %d atoms do not fit into the atom numbers, record not written\n", writer, curmol->nat);
        wrrefused = 1;
        return false;
    }
    for (int i = 1; i <= curmol->nat; ++i)
        for (double v : xyz[static_cast<size_t>(i - 1)])
            if (!std::isfinite(v) || !(v > lo && v < hi)) {
                tprintf("ERROR %s(): Coordinates of atom %d do not fit into the atom line, record not written\n", writer, i);
                wrrefused = 1;
                return false;
            }
    return true;
}

bool has3d(const char *writer)
{
    if (xyz.size() >= static_cast<size_t>(curmol->nat)) return true;
    tprintf("ERROR %s(): No 3D coordinates, record not written\n", writer);
    wrrefused = 1;
    return false;
}

}  // namespace hx::modelformats
