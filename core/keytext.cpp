// Texts of atoms and bonds for keys and dumps.
#include "core/keytext.h"

#include "core/elements.h"
#include "core/workarrays.h"

namespace hx::core {

// Leaves text untouched when a is no atom of curmol or its element code fails iselem.
void catelem(std::string &text, int a)
{
    if (!isatom(a)) return;
    const int sy = curmol->at(a).sy;
    if (!iselem(sy)) return;
    text += elsym[sy][0];
    if (elsym[sy][1] != ' ') text += elsym[sy][1];
}

int catgeom(std::string &text, int a)
{
    static const char *const names[] = {nullptr, nullptr, "SP", "SP2", "SP3", "DSP3", "D2SP3", "S-4", "SP-5"};
    if (!isatom(a)) return 1;
    const int g = geooflabel(curmol->at(a).la);
    // Entries 0 and 1 of names are null and must not reach the append; the test also maps codes
    // past the table to the return value 1, with text unchanged.
    if (g < 2 || g > 8) return 1;
    text += names[g];
    return 0;
}

// Adds exactly one character for whatever order comes in; values outside 1..4 give a blank.
void catbond(std::string &text, int order)
{
    switch (order) {
    case 1: text += '-'; break;
    case 2: text += '='; break;
    case 3: text += '#'; break;
    case 4: text += '.'; break;
    default: text += ' '; break;
    }
}

void catlabel(std::string &text, int a)
{
    if (isatom(a)) text += std::to_string(curmol->at(a).la);
}

}  // namespace hx::core
