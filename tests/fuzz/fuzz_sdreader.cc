// libFuzzer target of the SD and RD readers: the input text goes through the
// engine call as an SD file converted to SD, and as an RD file converted to RD.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string t = hxfuzz::text(data, size);
    hxfuzz::convert("halvex -d no3d", t);
    hxfuzz::convert("halvex -d no3d -i t=rdf -o t=rdf", t);
    return 0;
}
