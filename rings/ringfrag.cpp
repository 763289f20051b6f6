// Stand-in until the ring conformations are built: no ring system can be
// built.
#include "rings/ringfrag.h"

namespace hx::ringconf {

int ringfrag(int)
{
    return 0;
}

}  // namespace hx::ringconf
