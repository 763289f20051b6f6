// Which kind of ring system is being built: the ring-bond classes and the
// pseudo force field treat the two differently.
#pragma once

namespace hx::ringconf {

// 1 while a ring system that holds a ring of more than nine atoms is being
// built, 0 while a small one is. Big systems get no ring torsion terms.
inline int bigmode = 0;

}  // namespace hx::ringconf
