#include "driver/cmdline.h"

#include <cstring>

namespace hx::driver {

cmdline splitcmdline(int argc, const char *const *argv)
{
    cmdline c;
    c.engineline = "halvex";
    int i = 1;
    auto add = [&](const char *w) {
        c.engineline += ' ';
        c.engineline += w;
    };
    bool dashdash = false;
    while (i < argc) {
        const char *w = argv[i];
        // The long forms users type first are the engine's help and version.
        if (std::strcmp(w, "--help") == 0) w = "-h";
        if (std::strcmp(w, "--version") == 0) w = "-v";
        if (std::strcmp(w, "--") == 0) {
            ++i;
            dashdash = true;
            break;
        }
        if (w[0] != '-' || w[1] == '\0') break;
        add(w);
        ++i;
        // The option letter is the first known letter after the '-'.
        const char *p = w + 1;
        while (*p != '\0' && std::strchr("h@vmd#iotn", *p) == nullptr) ++p;
        if (*p == '\0') continue;
        // As in the engine, a row letter's value is the word from its third
        // character on, or else the next word.
        if (std::strchr("d#iotn", *p) != nullptr && w[2] == '\0' && i < argc) {
            add(argv[i]);
            ++i;
        } else if (*p == 'h' && p[1] == '\0' && i < argc) {
            add(argv[i]);
            ++i;
        }
    }
    for (; i < argc; ++i) {
        const char *w = argv[i];
        if (!dashdash && std::strcmp(w, "--") == 0) {
            dashdash = true;
            continue;
        }
        if (!dashdash && w[0] == '-' && w[1] != '\0' && c.misplaced.empty()) c.misplaced = w;
        c.files.emplace_back(w);
    }
    return c;
}

}  // namespace hx::driver
