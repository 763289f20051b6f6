// The Maestro writer: a file head once per process, then per record a
// connection-table block with the title, an atom block and, for a structure
// with bonds, a bond block.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "formats/ctxwrite.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/maestro.h"
#include "modelformats/mmodtypes.h"
#include "modelformats/modelformats.h"

namespace hx::modelformats {

namespace {

constexpr int titlelen = 70;  // characters of the title written
constexpr int rescols = 4;    // characters of the residue name written

// A Maestro string value: the text cut to at most len characters, set to
// width columns (right when right, else left), in double quotes, with a
// quote or a backslash inside escaped by a backslash so that it cannot end
// the value.
std::string quoted(const char *text, size_t len, size_t width, bool right)
{
    std::string v(text, strnlen(text, len));
    if (v.size() < width) v.insert(right ? 0 : v.size(), width - v.size(), ' ');
    std::string q = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

}  // namespace

void wmae(int)
{
    // Free fields: every finite coordinate is written whole and read back.
    if (!typemodel("wmae") || !coordsfinite("wmae")) return;
    namewarn("wmae", rescols);
    if (maehead) {
        char stamp[formats::histlinelen];
        formats::histline(stamp);
        bprintf("# %s #\n", stamp);
        bprintf("{\n  s_m_m2io_version\n  :::\n  1.0.0\n}\n\n");
        maehead = 0;
    }
    const int n = curmol->nat;
    bprintf("f_m_ct {\n  s_m_title\n  :::\n  %s\n  m_atom[%d] {\n",
            quoted(curmol->name[0] != '\0' ? curmol->name : " ", titlelen, 0, false).c_str(), n);
    for (const char *key : maeatomkeys) bprintf("    %s\n", key);
    bprintf("    :::\n");
    const std::string resnam = quoted(wresnam, rescols, rescols, false);
    for (int i = 1; i <= n; ++i) {
        const vec3 &c = xyz[static_cast<size_t>(i - 1)];
        const atom &x = curmol->at(i);
        bprintf("   %3d %3d %11.6f %11.6f %11.6f %4d \" \" X \" \" 0 0.0 0.0 %s %s \" \" %3d %2d \"\"\n", i, mmodtyp(i), c[0],
                c[1], c[2], wresno, resnam.c_str(), quoted(pdbname(i), 4, 4, true).c_str(), x.sy, x.ch);
    }
    bprintf("    :::\n  }\n");
    int slots = 0;
    for (int i = 1; i <= n; ++i)
        for (int b : curmol->at(i).nb) slots += b != 0;
    // A structure without bonds has no bond block: other readers refuse a
    // block without rows, and with it the whole file.
    if (slots > 0) {
        bprintf("  m_bond[%d] {\n", slots);
        for (const char *key : maebondkeys) bprintf("    %s\n", key);
        bprintf("    :::\n");
        int index = 0;
        for (int i = 1; i <= n; ++i) {
            const atom &x = curmol->at(i);
            for (int k = 0; k < maxnb; ++k)
                if (x.nb[k] != 0) bprintf("    %3d %3d %3d %1d\n", ++index, i, x.nb[k], x.bo[k]);
        }
        bprintf("    :::\n  }\n");
    }
    bprintf("}\n");
}

}  // namespace hx::modelformats
