// Stand-ins for writers of modelling formats that are not built yet: they
// write nothing (the format set-up has already said so).
#include "modelformats/modelformats.h"

namespace hx::modelformats {

void wxtop(int) {}
void wxpar(int) {}
void wodb(int) {}
void wdic2(int) {}
void wdic(int) {}
void wdyana(int) {}

}  // namespace hx::modelformats
