// Stand-in until the stereoisomer enumeration is built: no stereo units are
// found, so every record is built in its input configuration.
#include "perception/stergen.h"

namespace hx::perception {

int stergen(int start)
{
    if (start) nstunit = 0;
    return 0;
}

}  // namespace hx::perception
