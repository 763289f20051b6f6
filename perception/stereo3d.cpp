// Stand-in until the perception from 3D coordinates is built: descriptors
// and bond flags stay as the stereo set-up left them.
#include "perception/stereo3d.h"

namespace hx::perception {

void clcster3() {}

}  // namespace hx::perception
