// Stand-in until hydrogens can be placed on given 3D structures: none added.
#include "builder/addh3d.h"

namespace hx::builder {

int addh3d() { return 0; }

}  // namespace hx::builder
