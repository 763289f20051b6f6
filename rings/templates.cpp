// Stand-ins until the ring templates are built: nothing is loaded, and
// loading succeeds, so that -# rcfg can still read the standard values.
#include "rings/templates.h"

namespace hx::ringconf {

void cptmpl() {}
int rctxtmpl(const char *) { return 1; }

}  // namespace hx::ringconf
