// Stand-in until the torsion-angle library is built: it has no rows and no
// bond gets a torsion record.
#include "builder/torlib.h"

namespace hx::builder {

int ntlib = 0;

int goodtor()
{
    return 0;
}

void freetor() {}

}  // namespace hx::builder
