// libFuzzer target of the SD and RD readers: the input text goes through the
// engine call as an SD file converted to SD, and as an RD file converted to RD.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/run/mtext.h"

namespace {

void convert(const char *cmdline, std::string &text)
{
    const size_t n = std::strlen(cmdline) + 1;
    char *cmd = static_cast<char *>(std::malloc(n));
    std::memcpy(cmd, cmdline, n);
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, text.data(), &out, &msg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    // The engine takes a C text: NUL bytes become blanks, as the halvex command does.
    for (char &c : text)
        if (c == '\0') c = ' ';
    convert("halvex -d no3d", text);
    convert("halvex -d no3d -i t=rdf -o t=rdf", text);
    return 0;
}
