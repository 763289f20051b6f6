#include "gen3d/ringsystems.h"

#include "builder/confstore.h"
#include "builder/splitmol.h"
#include "core/clock.h"
#include "core/ctedit.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "perception/ringperception.h"
#include "rings/bigsys.h"
#include "rings/ringfrag.h"

namespace hx::gen3d {

using namespace builder;  // the lower builder whose tables and routines this driver runs

int buildpieces()
{
    const int keeprc = drvopt.rc;
    freepconf(pconflist);
    mol *kept = curmol;
    splitrs(kept);
    if (nrsys == 0) return 1;
    atincr();
    int ok = 1;
    for (int i = 0; i < nrsys; ++i) {
        // The ring builders test the user time limit themselves; between
        // the pieces it is tested here.
        if (i > 0 && core::timeup()) {
            tprintf("ERROR gen3d(): Time out\n");
            freepconf(pconflist);
            ok = 0;
            break;
        }
        rsys &piece = rsystab[static_cast<size_t>(i)];
        if (keeprc && drvopt.rso) drvopt.rc = (i == drvopt.rso - 1) ? keeprc : 0;
        curmol = core::dupmol(piece.part);
        ringconf::bigmode = piece.small ? 0 : 1;
        const int built = piece.small ? ringconf::ringfrag(0) : ringconf::bigsys();
        ringconf::bigmode = 0;
        core::freemol(curmol);
        curmol = nullptr;
        xyz.clear();
        if (!built) {
            freepconf(pconflist);
            ok = 0;
            break;
        }
        piece.confs = pconflist;
        pconflist = nullptr;
    }
    curmol = kept;
    // The ring builders left the lists of their pieces.
    core::bondlist();
    perception::ringset(1);
    incrtab.clear();
    drvopt.rc = keeprc;
    return ok;
}

}  // namespace hx::gen3d
