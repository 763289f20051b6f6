// libFuzzer target of the 3D build: the input text goes through the engine
// call with 3D generation and hydrogens, read as SMILES and as an SD file.
// The first records only, and small inputs only, so that every input is
// built in well under a second and the run tries many of them.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096) return 0;
    std::string t = hxfuzz::text(data, size);
    hxfuzz::convert("halvex -i t=smiles -d wh -n t=4 -t tracefile=fuzz_gen3d.trc", t);
    hxfuzz::convert("halvex -d wh -n t=2 -t tracefile=fuzz_gen3d.trc", t);
    return 0;
}
