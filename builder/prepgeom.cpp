// Stand-ins until perception and the geometry set-up are built: nothing is
// prepared.
#include "builder/prepgeom.h"

namespace hx::builder {

void perceive(mol *) {}
void prepgeom() {}

}  // namespace hx::builder
