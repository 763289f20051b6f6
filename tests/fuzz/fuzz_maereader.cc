// libFuzzer target of the Maestro reader: the input text goes through the
// engine call without 3D generation, converted to SD and to its own format.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string t = hxfuzz::text(data, size);
    hxfuzz::convert("halvex -d no3d -i t=mae -o t=sdf -t tracefile=fuzz_maereader.trc", t);
    hxfuzz::convert("halvex -d no3d -i t=mae -o t=mae -t tracefile=fuzz_maereader.trc", t);
    return 0;
}
