// Stand-ins for core readers and writers that are not built yet: a reader
// refuses the whole input as one unusable record, a writer writes nothing
// (the format set-up has already said so).
#include "formats/pending.h"

#include <cstring>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "formats/formats.h"

namespace hx::formats {

namespace {
// Names are removed from these lists as the readers and writers are built.
const char *const pendingin[] = {nullptr};
const char *const pendingout[] = {nullptr};
}  // namespace

int fmtpending(const char *name, int input)
{
    for (const char *const *p = input ? pendingin : pendingout; *p != nullptr; ++p)
        if (std::strcmp(*p, name) == 0) return 1;
    return 0;
}

void pendingwrite(int)
{
    wrrefused = 1;
}

int pendingread()
{
    char buf[linelen];
    int any = 0;
    while (bgets(buf) != nullptr) any = 1;
    return any;
}

}  // namespace hx::formats
