// 3D conformations of one small ring system: the checks, the ring-only
// working copy, the stereo descriptors at the fusions, the ring records and
// their weights, the symbolic search and the 3D fragments.
#include "rings/ringfrag.h"

#include <vector>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "perception/ringperception.h"
#include "rings/fusionster.h"
#include "rings/ringfrag3d.h"
#include "rings/ringrec.h"
#include "rings/ringstrain.h"
#include "rings/symconf.h"
#include "rings/symsearch.h"

namespace hx::ringconf {

// Works on two copies: curmol becomes the one stripped to rings, full keeps the substituents. Once
// they exist, every path must run to the clean-up at the end, so failures there only leave result
// at 0.
int ringfrag(int swap)
{
    if (trace.r) tprintf("\nINFORMATION ringfrag(): Starting with a small ring system\n");
    if (curmol == nullptr || curmol->nat == 0) {
        tprintf("\nERROR ringfrag(): No atoms.\n");
        return 0;
    }
    perception::ringset(1);
    if (nring == 0) {
        tprintf("\nERROR ringfrag(): No rings.\n");
        return 0;
    }
    if (!smallrs()) {
        tprintf("\nERROR ringfrag(): Fragment containes ring(s) > %d\n", maxrsize);
        return 0;
    }
    symcap = drvopt.cachemax;

    mol *entry = curmol;
    mol *full = core::dupmol(entry);
    curmol = core::dupmol(entry);
    stripatm();
    core::implhall();
    core::bondlist();
    // The ring list made above refers to the unstripped molecule, so it is built again after the
    // deletion.
    perception::ringset(1);
    fillring();
    ringorder();
    fuselists();

    int result = 0;
    if (allcis(swap)) {
        alltrans();
        fuseoffs();
        ringstrain(full);
        if (drvopt.rc || trace.r) ringhash(full);
        if (alltempl()) {
            if (trace.r) prringst();
            bool timedout = false;
            // A timeout is passed out separately, so that an empty result caused by it is not
            // reported as a template failure.
            result = searchpasses(timedout);
            if (result == 0 && !timedout) {
                tprintf("\nERROR ringfrag(): Can't combine the templates.\n");
                tprintf("                  Probably erroneous stereo descriptors.\n");
            }
        }
    } else if (trace.r) {
        prringst();
    }
    if (result && trace.r) prconfs();
    // The number of symbolic conformers is replaced by the number built in 3D, which can be 0.
    if (result) result = getconf(full, drvopt.rc);

    // getconf returns with curmol on the ring-only copy, so this frees that copy; the caller's
    // molecule is then put back.
    freesym();
    freerings();
    core::freemol(curmol);
    core::freemol(full);
    curmol = entry;
    return result;
}

// Needs a current ring list. Atoms are marked first and deleted together, so positions stay valid
// while the ring sizes are looked up; element 0 of the marks is unused.
void stripatm()
{
    if (curmol == nullptr) return;
    std::vector<char> del(static_cast<size_t>(curmol->nat) + 1, 0);
    for (int i = 1; i <= curmol->nat; ++i) del[static_cast<size_t>(i)] = core::ringsize(i) == 0;
    core::delmarked(del);
}

}  // namespace hx::ringconf
