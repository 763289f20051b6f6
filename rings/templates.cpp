// Stand-ins until the ring templates are built: nothing is loaded.
#include "rings/templates.h"

namespace hx::ringconf {

void cptmpl() {}
int rctxtmpl(const char *) { return 0; }

}  // namespace hx::ringconf
