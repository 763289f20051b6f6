// Models for direct calls of the refinement: a molecule read from SMILES,
// set up and built from its internal coordinates as the 3D build does it,
// before any refinement.
#pragma once

#include <string>

#include "builder/bondang.h"
#include "builder/fragments.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "tests/gen3d/gen3d_support.h"

namespace hxtest {

// curmol and xyz: the unrefined model, with its hydrogens as atoms when
// withh is set (the build's default).
inline bool rawmodel(const std::string &smiles, bool withh = true)
{
    if (!g3mol(smiles, false)) return false;
    if (withh) hx::builder::addhkeep();
    hx::perception::perceive(hx::curmol);
    hx::builder::prepgeom();
    hx::xyz.clear();
    for (int i = 1; i <= hx::curmol->nat; ++i) hx::builder::optang(i);
    if (!hx::builder::inttocar(nullptr)) return false;
    hx::perception::perceive(hx::curmol);
    said.clear();
    return true;
}

// Torsion a-b-c-d of xyz in degrees.
inline double xyztor(int a, int b, int c, int d)
{
    const auto &p = hx::xyz;
    return hx::torang(p[a - 1], p[b - 1], p[c - 1], p[d - 1]) / hx::builder::degrad;
}

}  // namespace hxtest
