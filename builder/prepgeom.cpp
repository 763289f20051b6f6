// Perception of a molecule and the set-up of its geometry data, in the
// order in which each step relies on the ones before it.
#include "builder/prepgeom.h"

#include "builder/bondang.h"
#include "builder/bondlen.h"
#include "builder/torlib.h"
#include "builder/torsetup.h"
#include "builder/workarrays.h"
#include "engine/ctedit.h"
#include "engine/elements.h"
#include "engine/options.h"
#include "perception/geometry.h"
#include "perception/hmo.h"
#include "perception/planarity.h"
#include "perception/ringperception.h"
#include "perception/stereosetup.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"

namespace hx::builder {

void perceive(mol *m)
{
    if (m == nullptr) return;
    mol *kept = curmol;
    curmol = m;
    engine::bondlist();
    perception::ringset(1);
    for (int i = 1; i <= m->nat; ++i) m->at(i).ha = 0;
    if (m->implicih == 1) {
        engine::implhall();
        engine::fefromchg();
    } else if (m->implicih == 0) {
        engine::chgfromfe();
    }
    curmol = kept;
    if (trace.c && trace.fp != nullptr) {
        perception::pratoms(trace.fp);
        if (trace.r || trace.l) perception::prrings(trace.fp);
    }
}

void prepgeom()
{
    freework();
    if (curmol == nullptr) return;
    const size_t n = static_cast<size_t>(curmol->nat) + 1;
    hashcp.assign(n, 0);
    crad.assign(n, 0.0);
    npi.assign(n, 0);
    picontr.assign(n, {0, 0, 0});
    pinum.assign(n, 0);
    blfirst.assign(n, 0);
    bafirst.assign(n, 0);
    stertab.assign(n, {});
    stertri.assign(n, {});
    geotyp.assign(n, 0);

    tdist = perception::topdist();
    perception::symclass(1);
    for (int i = 1; i <= curmol->nat; ++i) hashcp[static_cast<size_t>(i)] = curmol->at(i).hash;
    engine::setlabel();
    perception::initgeom();
    perception::hmoboord();
    perception::corrplan();
    if (curmol->intypset != 0) perception::cpgeom();
    perception::initster(1);
    atrad();
    initbl();
    initba();
    // The torsion records do not depend on the torsion table, so they are
    // built first: the defaults of every torsion row read the records of
    // this molecule, never those of the molecule set up before it.
    goodtor();
    initta();
    stretch();
    cppredef();
}

}  // namespace hx::builder
