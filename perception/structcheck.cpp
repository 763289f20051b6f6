// Stand-ins until the structure checks are built: every record is usable and
// no clean-up changes anything.
#include "perception/structcheck.h"

namespace hx::perception {

int correct(int) { return 1; }
void restrict(int, int) {}
void newtypes() {}
int rmfrag() { return 0; }
int neutral() { return 0; }

}  // namespace hx::perception
