// Stand-in until the torsion-angle library is built: it has no rows.
#include "builder/torlib.h"

namespace hx::builder {

int ntlib = 0;

}  // namespace hx::builder
