#include "modelformats/fixedcolumns.h"

#include <cmath>

#include "engine/core/linbuf.h"
#include "engine/core/mol.h"

namespace hx::modelformats {

bool columnsfit(const char *writer, int maxatoms, double lo, double hi)
{
    if (curmol->nat > maxatoms) {
        tprintf("ERROR %s(): %d atoms do not fit into the atom numbers, record not written\n", writer, curmol->nat);
        return false;
    }
    for (int i = 1; i <= curmol->nat; ++i)
        for (double v : xyz[static_cast<size_t>(i - 1)])
            if (!std::isfinite(v) || !(v > lo && v < hi)) {
                tprintf("ERROR %s(): Coordinates of atom %d do not fit into the atom line, record not written\n", writer, i);
                return false;
            }
    return true;
}

}  // namespace hx::modelformats
