// libFuzzer target: SMILES input text through the engine call, converted to
// SD without 3D generation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/mtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The engine takes a C text: NUL bytes become blanks, as the command does.
    std::string input(reinterpret_cast<const char *>(data), size);
    for (char &c : input)
        if (c == '\0') c = ' ';
    static const char cmdline[] = "halvex -i t=smiles -o t=sdf -d no3d -t tracefile=fuzz_smiles.trc";
    char *cmd = static_cast<char *>(std::malloc(sizeof cmdline));
    std::memcpy(cmd, cmdline, sizeof cmdline);
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, input.data(), &out, &msg);
    return 0;
}
