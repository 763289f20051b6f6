// Stand-ins until the standard-value tables are built: nothing is loaded.
#include "builder/stdval.h"

namespace hx::builder {

void cpstdval() {}
int rctxstd(const char *) { return 0; }

}  // namespace hx::builder
