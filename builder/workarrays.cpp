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
    stertab.clear();
    stertri.clear();
    bondtyp.clear();
    hmobo.clear();
    hashcp.clear();
    tdist.clear();
}

}  // namespace hx::builder
