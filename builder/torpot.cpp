// Stand-in until the torsion potentials are built: no bond has a record, so
// every caller falls back to its default rule.
#include "builder/torpot.h"

namespace hx::builder {

int reftor(int, int, int, int, double &, double)
{
    return 0;
}

}  // namespace hx::builder
