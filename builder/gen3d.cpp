// Stand-ins until the 3D build exists: one isomer (the record itself), no 3D
// model unless 3D generation is off, and a single write of the record.
#include "builder/gen3d.h"

#include "engine/linbuf.h"
#include "engine/options.h"
#include "engine/registry.h"

namespace hx::builder {

int isomers(int i)
{
    return i == 0 ? 1 : 0;
}

int gen3d()
{
    if (drvopt.no3d) return 1;
    tprintf("ERROR gen3d(): 3D generation is not available in this version\n");
    return 0;
}

void putconfs(int flag, int, int)
{
    if (wrmol != nullptr) wrmol(flag);
}

}  // namespace hx::builder
