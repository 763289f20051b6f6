/*
 * Picks the name written for an atom and reports where the names of a residue stop telling its
 * atoms apart. One test decides between the kept name and the label, and both the naming and the
 * warnings go through it, so the warnings judge the very text that is written. Everything is read
 * from curmol, with atoms counted from 1.
 */
#include "modelformats/atomnames.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"

namespace hx::modelformats {

namespace {

constexpr size_t namecols = 4;

// " (<n> names <what>)" for more than one.
std::string inall(int n, const char *what)
{
    return n > 1 ? " (" + std::to_string(n) + " names " + what + ")" : "";
}

}  // namespace

bool haskeptname(int a)
{
    if (!wkeepnames) return false;
    const atom &at = curmol->at(a);
    // The size bound matters because a name that fills the field may have no terminating zero.
    for (size_t k = 0; k < sizeof at.aname && at.aname[k] != '\0'; ++k)
        if (at.aname[k] != ' ') return true;
    return false;
}

const char *pdbname(int a)
{
    static char buf[16];  // four characters, with room the formats need not fill
    const atom &at = curmol->at(a);
    if (!haskeptname(a)) return labelname(a);
    std::snprintf(buf, sizeof buf, "%.4s", at.aname);
    return buf;
}

void namewarn(const char *who, int rescols)
{
    if (rescols > 0 && std::strlen(wresnam) > static_cast<size_t>(rescols))
        tprintf("WARNING %s(): Residue name %s cut to %.*s\n", who, wresnam, rescols, wresnam);
    std::unordered_map<std::string, int> first;
    first.reserve(static_cast<size_t>(curmol->nat));
    int cut = 0, cutat = 0, twice = 0, twiceat = 0, twiceof = 0;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &at = curmol->at(i);
        // Blanks past the four columns lose nothing.
        const std::string_view whole(at.aname, strnlen(at.aname, sizeof at.aname));
        const bool cutoff = whole.size() > namecols && !formats::blankscut(whole.substr(namecols)).empty();
        // The count rises only for a kept name that loses characters, and cutat stays at the first
        // such atom.
        if (haskeptname(i) && cutoff && cut++ == 0) cutat = i;
        // The key is a copy, since the next pdbname call may overwrite the buffer. If atoms 2, 5
        // and 9 share a name, the message tells of atom 5 repeating atom 2 and counts 2 names.
        const auto [it, isnew] = first.emplace(formats::blankscut(pdbname(i)), i);
        if (!isnew && twice++ == 0) {
            twiceat = i;
            twiceof = it->second;
        }
    }
    if (cut > 0) {
        const atom &at = curmol->at(cutat);
        tprintf("WARNING %s(): Atom name %.*s of atom %d cut to %s%s\n", who,
                static_cast<int>(strnlen(at.aname, sizeof at.aname)), at.aname, cutat, formats::blankscut(pdbname(cutat)).c_str(),
                inall(cut, "cut").c_str());
    }
    if (twice > 0)
        tprintf("WARNING %s(): Atom name %s of atom %d repeats that of atom %d%s\n", who,
                formats::blankscut(pdbname(twiceat)).c_str(), twiceat, twiceof, inall(twice, "repeat").c_str());
}

}  // namespace hx::modelformats
