// Stand-in until the perception from 2D drawings is built: descriptors and
// bond flags stay as the stereo set-up left them.
#include "perception/stereo2d.h"

namespace hx::perception {

void clcster2() {}

}  // namespace hx::perception
