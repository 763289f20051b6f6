// Standard values: bond lengths, bond angles, HMO constants, covalent radii.
#pragma once

namespace hx::builder {

void cpstdval();                 // load the built-in tables
int rctxstd(const char *fname);  // load stdval.ctx; 1 success

}  // namespace hx::builder
