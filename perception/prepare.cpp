// The perception steps of a molecule, in the order in which each relies on
// the ones before it.
#include "perception/prepare.h"

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/geometry.h"
#include "perception/hmo.h"
#include "perception/planarity.h"
#include "perception/ringperception.h"
#include "perception/stereosetup.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"

namespace hx::perception {

void hcharges(mol *m)
{
    if (m == nullptr) return;
    mol *kept = curmol;
    curmol = m;
    for (int i = 1; i <= m->nat; ++i) m->at(i).ha = 0;
    if (m->implicih == 1) {
        core::implhall();
        core::fefromchg();
    } else if (m->implicih == 0) {
        core::chgfromfe();
    }
    curmol = kept;
}

void perceive(mol *m)
{
    if (m == nullptr) return;
    mol *kept = curmol;
    curmol = m;
    core::bondlist();
    ringset(1);
    hcharges(m);
    curmol = kept;
    if (trace.c && trace.fp != nullptr) {
        pratoms(trace.fp);
        if (trace.r || trace.l) prrings(trace.fp);
    }
}

namespace {

// The work arrays made anew and the perception steps up to the planarity
// corrections.
void setupwork(void (*hmodump)())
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

    // Beyond the limit the all-pairs table would outgrow the machine (nat x
    // nat ints: 40 GB for a record of 100,000 atoms) and end the run; its
    // readers look the distances up without it.
    if (curmol->nat <= tdistmaxatoms)
        tdist = topdist();
    else
        tdist.clear();
    symclass(1);
    for (int i = 1; i <= curmol->nat; ++i) hashcp[static_cast<size_t>(i)] = curmol->at(i).hash;
    core::setlabel();
    initgeom();
    hmoboord(hmodump);
    corrplan();
}

}  // namespace

void prepperc(void (*hmodump)())
{
    setupwork(hmodump);
    if (curmol == nullptr) return;
    if (curmol->intypset != 0) cpgeom();
    initster(1);
}

int typsetup(int skiptest, int withcpgeom)
{
    // The arrays of this record's 3D build serve the writer as they are;
    // arrays sized for another molecule are left over and made anew.
    const bool current = curmol != nullptr && geotyp.size() == static_cast<size_t>(curmol->nat) + 1 &&
                         hmobo.size() == bonds.size();
    if (skiptest && !hmobo.empty() && !geotyp.empty() && current) return 0;
    setupwork(nullptr);
    if (curmol != nullptr) taaux.assign(static_cast<size_t>(curmol->nat) + 1, 0);
    if (curmol != nullptr && withcpgeom) cpgeom();
    return 1;
}

int sybtyp()
{
    return typsetup(1, 1);
}

int sybtyp2()
{
    return typsetup(1, 1);
}

int maetyp()
{
    return typsetup(0, curmol != nullptr && curmol->intypset != 0);
}

int dyntyp()
{
    return typsetup(0, 0);
}

int dictyp()
{
    return typsetup(1, 0);
}

int odbtyp()
{
    return typsetup(1, 0);
}

}  // namespace hx::perception
