// Stand-in until the orientation is built: models keep their orientation.
#include "builder/orient.h"

namespace hx::builder {

void orientpa() {}

}  // namespace hx::builder
