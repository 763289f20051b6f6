// Ring templates.
#pragma once

namespace hx::ringconf {

void cptmpl();                    // load the built-in templates
int rctxtmpl(const char *fname);  // load rings.ctx; 1 success

}  // namespace hx::ringconf
