#include "engine/pending.h"

#include <cstring>

#include "engine/linbuf.h"

namespace hx::engine {

namespace {
// Names are removed from these lists as the readers and writers are built.
const char *const pendingin[] = {"mol2", "mol", "ctx", "mmod", "mae", nullptr};
const char *const pendingout[] = {"mol", "mol2", "pdb", "mmod", "mae",
                                  "top", "par", "odb", "cif", "dic", "dyana", nullptr};
}  // namespace

int fmtpending(const char *name, int input)
{
    for (const char *const *p = input ? pendingin : pendingout; *p != nullptr; ++p)
        if (std::strcmp(*p, name) == 0) return 1;
    return 0;
}

int pendingread()
{
    char buf[linelen];
    int any = 0;
    while (bgets(buf) != nullptr) any = 1;
    return any;
}

}  // namespace hx::engine
