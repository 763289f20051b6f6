/*
 * The coordinate checks stop at the first bad value and return the false that refuse hands back,
 * so a record gets one message. They use curmol and index xyz unguarded, so they rely on what
 * has3d establishes: a record with a coordinate row for every atom.
 */
#include "modelformats/fixedcolumns.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"

namespace hx::modelformats {

bool columnsfit(const char *writer, int maxatoms, double lo, double hi)
{
    if (curmol->nat > maxatoms) return refuse(writer, "%d atoms do not fit into the atom numbers", curmol->nat);
    // Atoms count from 1 but xyz rows from 0, so atom 1 is xyz[0].
    for (int i = 1; i <= curmol->nat; ++i)
        for (double v : xyz[static_cast<size_t>(i - 1)])
            if (!std::isfinite(v) || !(v > lo && v < hi))
                return refuse(writer, "Coordinates of atom %d do not fit into the atom line", i);
    return true;
}

bool coordsfinite(const char *writer)
{
    for (int i = 1; i <= curmol->nat; ++i)
        for (double v : xyz[static_cast<size_t>(i - 1)])
            if (!std::isfinite(v)) return refuse(writer, "Coordinates of atom %d are not finite numbers", i);
    return true;
}

bool measurable(const char *writer)
{
    // Must come first: a NaN compares false with maxmeasured and would pass the loop below.
    if (!coordsfinite(writer)) return false;
    for (int i = 1; i <= curmol->nat; ++i)
        for (double v : xyz[static_cast<size_t>(i - 1)])
            if (std::fabs(v) > maxmeasured)
                return refuse(writer, "Coordinates of atom %d are too large to measure the model", i);
    return true;
}

bool refuse(const char *writer, const char *what, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, what);
    // Longer text is cut to 255 characters plus the terminator.
    std::vsnprintf(text, sizeof text, what, ap);
    va_end(ap);
    tprintf("ERROR %s(): %s, record not written\n", writer, text);
    // Nothing here resets this flag.
    wrrefused = 1;
    return false;
}

bool has3d(const char *writer)
{
    if (curmol == nullptr || curmol->nat < 1) return false;
    if (xyz.size() >= static_cast<size_t>(curmol->nat)) return true;
    return refuse(writer, "No 3D coordinates");
}

}  // namespace hx::modelformats
