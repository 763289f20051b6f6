// Stand-in until big ring systems can be built: none can.
#include "rings/bigsys.h"

namespace hx::ringconf {

int bigsys()
{
    return 0;
}

}  // namespace hx::ringconf
