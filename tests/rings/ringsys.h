// A small ring system read from SMILES and set up as the ring builder sets
// it up: the whole molecule perceived and prepared (it is the piece), the
// increments of the ring search, and the ring-only working copy current
// with its ring records filled, ordered and fused.
#pragma once

#include <string>

#include "builder/fragments.h"
#include "builder/prepgeom.h"
#include "builder/splitmol.h"
#include "data/elements.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/mol.h"
#include "perception/prepare.h"
#include "perception/ringperception.h"
#include "rings/ringfrag.h"
#include "rings/ringrec.h"
#include "rings/templates.h"
#include "tests/gen3d/gen3d_support.h"

namespace hxtest {

struct ringsys {
    hx::mol *full = nullptr;  // the piece
    hx::mol *work = nullptr;  // its ring-only copy, current after the set-up
    ~ringsys()
    {
        hx::ringconf::freerings();
        hx::core::freemol(work);
        hx::curmol = full;
    }
};

// false when the SMILES cannot be read.
inline bool setupring(ringsys &s, const std::string &smiles, bool addh = false)
{
    if (hx::ringconf::ntmpl == 0) hx::ringconf::cptmpl();
    if (!(addh ? refmol(smiles) : g3mol(smiles))) return false;
    hx::builder::atincr();
    s.full = hx::curmol;
    s.work = hx::curmol = hx::core::dupmol(s.full);
    hx::ringconf::stripatm();
    hx::core::implhall();
    hx::core::bondlist();
    hx::perception::ringset(1);
    hx::ringconf::fillring();
    hx::ringconf::ringorder();
    hx::ringconf::fuselists();
    said.clear();
    return true;
}

// Position in the current molecule of the atom with this label.
inline int pos(int label)
{
    return hx::core::atbynum(label);
}

// Class of the ring bond between the labels a and b in record r; -99 when
// the record has no such bond.
inline int classof(const hx::ringconf::ringrec &r, int a, int b)
{
    for (int k = 0; k < r.size; ++k)
        if ((r.ids[k] == a && r.ids[k + 1] == b) || (r.ids[k] == b && r.ids[k + 1] == a)) return r.planarb[k];
    return -99;
}

}  // namespace hxtest
