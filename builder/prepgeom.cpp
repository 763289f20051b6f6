// The geometry set-up of a molecule before it is built: the perception half,
// then the builder's tables, in the order in which each step relies on the
// ones before it.
#include "builder/prepgeom.h"

#include "builder/bondang.h"
#include "builder/bondlen.h"
#include "builder/torlib.h"
#include "builder/torsetup.h"
#include "formats/ctxwrite.h"
#include "perception/prepare.h"

namespace hx::builder {

void prepgeom()
{
    perception::prepperc(formats::wctxhmo);
    if (curmol == nullptr) return;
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
