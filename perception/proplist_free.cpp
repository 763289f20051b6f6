/*
 * Empties proplist in place; the list object itself is not destroyed.
 */
#include "formats/proplist.h"
#include "perception/structcheck.h"

namespace hx::perception {

void freexl()
{
    proplist.clear();
}

}  // namespace hx::perception
