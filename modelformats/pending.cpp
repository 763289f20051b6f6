// Stand-ins for readers and writers of modelling formats that are not built
// yet: a reader refuses the whole input as one unusable record, a writer
// writes nothing (the format set-up has already said so).
#include "formats/pending.h"
#include "modelformats/modelformats.h"

namespace hx::modelformats {

int rmmod(int, int) { return formats::pendingread(); }
int rmae(int, int) { return formats::pendingread(); }

void wxtop(int) {}
void wxpar(int) {}
void wodb(int) {}
void wdic2(int) {}
void wdic(int) {}
void wdyana(int) {}

}  // namespace hx::modelformats
