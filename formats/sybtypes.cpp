// Stand-in until the SYBYL typing is built: every row is empty (code 0, no
// geometry), so no input type matches a row.
#include "formats/sybtypes.h"

namespace hx::formats {

const sybtype sybtab[nsybtab] = {};

}  // namespace hx::formats
