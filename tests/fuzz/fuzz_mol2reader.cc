// libFuzzer target of the SYBYL readers: the input text goes through the
// engine call without 3D generation as a MOL2 file (plain, and with the CSD
// extensions, extra elements and dummies allowed) and as a MOL file,
// converted to SD.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string t = hxfuzz::text(data, size);
    hxfuzz::convert("halvex -d no3d -i t=mol2 -o t=sdf", t);
    hxfuzz::convert("halvex -d no3d -i t=mol2,csdmol2,xelement,dummies -o t=sdf", t);
    hxfuzz::convert("halvex -d no3d -i t=mol -o t=sdf", t);
    return 0;
}
