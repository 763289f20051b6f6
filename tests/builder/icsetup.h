// Small molecules with explicit hydrogens, perceived and set up for the 3D
// build up to the internal-coordinate tables, with the messages captured.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "builder/bondang.h"
#include "builder/bondlen.h"
#include "builder/torsetup.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "core/workarrays.h"
#include "engine/runctl.h"
#include "perception/geometry.h"
#include "perception/hmo.h"
#include "perception/planarity.h"
#include "perception/ringperception.h"
#include "perception/stereosetup.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"
#include "tests/perception/skelmol.h"
#include "tests/support/said.h"

namespace hxtest {

// A clean engine (nothing left of an earlier molecule), standard values
// loaded, messages captured.
inline void icinit()
{
    hx::engine::resetrecord();
    hx::cpstdval();
    said.clear();
    hx::tprintf = keepsaid;
}

// The perception steps of the geometry set-up, in their order.
inline void icperceive()
{
    using namespace hx;
    freework();
    tdist = perception::topdist();
    perception::symclass(1);
    core::setlabel();
    perception::initgeom();
    perception::hmoboord();
    perception::corrplan();
    perception::initster(0);
}

// The molecule of a SMILES-like skeleton (see skelmol) with its hydrogens
// as atoms after the heavy atoms, in heavy-atom order.
inline void icmol(const std::string &smi)
{
    skelmol(smi);
    hx::core::addexplh();
    hx::core::bondlist();
    hx::perception::ringset(1);
}

// Perception, then contact radii, bond lengths, bond angles and torsions;
// with full set the chain stretching and the predefined values too.
inline void icsetup(const std::string &smi, bool full = true)
{
    using namespace hx::builder;
    icmol(smi);
    icperceive();
    atrad();
    initbl();
    initba();
    initta();
    if (!full) return;
    stretch();
    cppredef();
}

}  // namespace hxtest
