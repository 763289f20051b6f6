// Direct calls of the 3D build on a molecule read from SMILES, with the
// standard values loaded and the messages captured.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "builder/prepgeom.h"
#include "builder/stdval.h"
#include "engine/linbuf.h"
#include "engine/mol.h"
#include "tests/support/molfrom.h"

namespace hxtest {

inline std::string g3said;

inline int g3capture(const char *fmt, ...)
{
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g3said += buf;
    return n;
}

// curmol from the SMILES, perceived and set up when prep is set.
inline bool g3mol(const std::string &smiles, bool prep = true)
{
    static bool loaded = false;
    if (!loaded) {
        hx::builder::cpstdval();
        loaded = true;
    }
    g3said.clear();
    hx::tprintf = g3capture;
    if (smilesmol(smiles) != 2) return false;
    if (prep) {
        hx::builder::perceive(hx::curmol);
        hx::builder::prepgeom();
    }
    g3said.clear();
    return true;
}

}  // namespace hxtest
