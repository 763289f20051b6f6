// Stand-in until the ring conformations are built: no ring system can be
// built.
#include "rings/ringfrag.h"

#include <vector>

#include "engine/core/ctedit.h"
#include "engine/core/mol.h"

namespace hx::ringconf {

int ringfrag(int)
{
    return 0;
}

void stripatm()
{
    if (curmol == nullptr) return;
    std::vector<char> del(static_cast<size_t>(curmol->nat) + 1, 0);
    for (int i = 1; i <= curmol->nat; ++i) del[static_cast<size_t>(i)] = engine::ringsize(i) == 0;
    engine::delmarked(del);
}

}  // namespace hx::ringconf
