// libFuzzer target of the CTX reader: the input text goes through the engine
// call as a CTX file passed through to CTX, and converted to SD.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string t = hxfuzz::text(data, size);
    hxfuzz::convert("halvex -d no3d -i t=ctx -o t=ctx -t tracefile=fuzz_ctxreader.trc", t);
    hxfuzz::convert("halvex -d no3d -i t=ctx -o t=sdf -t tracefile=fuzz_ctxreader.trc", t);
    return 0;
}
