#include "builder/workarrays.h"

#include "engine/mol.h"

namespace hx::builder {

void freework()
{
    geotyp.clear();
    crad.clear();
    npi.clear();
    picontr.clear();
    pinum.clear();
    blfirst.clear();
    bafirst.clear();
    // The counts go with their tables, so that no loop over a count reads
    // a freed table.
    bltab.clear();
    nbl = 0;
    batab.clear();
    nba = 0;
    tatab.clear();
    nta = 0;
    ++tatabgen;
    stertab.clear();
    stertri.clear();
    bondtyp.clear();
    hmobo.clear();
    hashcp.clear();
    tdist.clear();
}

}  // namespace hx::builder
