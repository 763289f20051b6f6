// Stand-in until the refinement is built: conformations keep the geometry
// they were built with.
#include "builder/gen3d/refine.h"

namespace hx::builder {

void biphenyl() {}

int rrefine(int)
{
    return 1;
}

}  // namespace hx::builder
