// The 3D generation driver: stereoisomers, the build of one record and the
// output of its stored conformations.
#pragma once

namespace hx::builder {

int isomers(int i);  // 1 while the i-th isomer is made current
int gen3d();         // 1 built
void putconfs(int flag, int reverse, int names);

}  // namespace hx::builder
