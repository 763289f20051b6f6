// Direct calls of the 3D build on a molecule read from SMILES, with the
// standard values loaded and the messages captured.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "builder/fragments.h"
#include "builder/intcoord.h"
#include "builder/prepgeom.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "perception/prepare.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/molfrom.h"
#include "tests/support/said.h"

namespace hxtest {

// curmol from the SMILES, perceived and set up when prep is set.
inline bool g3mol(const std::string &smiles, bool prep = true)
{
    static bool loaded = false;
    if (!loaded) {
        hx::cpstdval();
        loaded = true;
    }
    said.clear();
    hx::tprintf = keepsaid;
    if (smilesmol(smiles) != 2) return false;
    if (prep) {
        hx::perception::perceive(hx::curmol);
        hx::builder::prepgeom();
    }
    said.clear();
    return true;
}

// The molecule as the build sees it: read, hydrogens made atoms, perceived
// and set up; its tables hold the standard values. false when unreadable.
inline bool refmol(const std::string &smiles)
{
    if (!g3mol(smiles, false)) return false;
    hx::builder::addhkeep();
    hx::perception::perceive(hx::curmol);
    hx::builder::prepgeom();
    return true;
}

// Largest deviation of a bond length of the written model r from the
// standard value of the molecule of the SMILES, read as the build reads it
// (hydrogens as atoms); -1 when the atoms do not match.
inline double worststdbond(const sdrecord &r, const std::string &smiles)
{
    if (!refmol(smiles) || static_cast<int>(r.atoms.size()) != hx::curmol->nat) return -1.0;
    double worst = 0.0;
    for (int i = 1; i <= hx::curmol->nat; ++i)
        for (int j : hx::curmol->at(i).nb)
            if (j > i) worst = std::fmax(worst, std::fabs(sddist(r, i, j) - hx::builder::getbl(i, j, hx::builder::icstd)));
    return worst;
}

}  // namespace hxtest
