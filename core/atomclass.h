// Atom classes of the current molecule that the geometry and stereo code
// ask for.
#pragma once

#include "core/mol.h"

namespace hx::core {

int isamidn(int a);  // amide or thioamide nitrogen
int issulfn(int a);  // sulfonamide nitrogen
int isinvn(int a);   // nitrogen that can invert

}  // namespace hx::core
