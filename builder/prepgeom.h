// Perception and geometry set-up of a molecule before it is built.
#pragma once

#include "engine/mol.h"

namespace hx::builder {

void perceive(mol *m);
void prepgeom();

}  // namespace hx::builder
