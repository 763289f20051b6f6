// Stand-ins for core readers and writers that are not built yet: a reader
// refuses the whole input as one unusable record, a writer writes nothing
// (the format set-up has already said so).
#include "engine/pending.h"
#include "formats/formats.h"

namespace hx::formats {

int rsyb2(int, int) { return engine::pendingread(); }
int rsyb(int, int) { return engine::pendingread(); }
int rctx3d(int, int) { return engine::pendingread(); }

void wsyb(int) {}
void wsyb2(int) {}

}  // namespace hx::formats
