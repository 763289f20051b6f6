// Trace print-outs of the current molecule: the ring list and the atom table.
#include "core/elements.h"
#include "perception/ringperception.h"

namespace hx::perception {

// Orders outside 1 to 3, 0 included, give a blank, so pratoms still prints one character per bond.
char bochar(int order)
{
    switch (order) {
    case 1: return '-';
    case 2: return '=';
    case 3: return '#';
    default: return ' ';
    }
}

void prrings(FILE *fp)
{
    // The size test covers only the count and the ring sizes in slots 1 to nring; the atoms behind
    // them are bounded in the loop below.
    if (fp == nullptr || nring <= 0 || rings.size() < static_cast<size_t>(nring) + 1) return;
    std::fprintf(fp, "\n*** List of rings: ***");
    std::fprintf(fp, "\n No. size   atoms ");
    std::fprintf(fp, "\n-------------------------------------");
    // Atoms follow the sizes: with nring 2 the sizes are in slots 1 and 2 and the first atom in
    // slot 3.
    size_t p = static_cast<size_t>(nring) + 1;
    for (int r = 1; r <= nring; ++r) {
        const int k = rings[static_cast<size_t>(r)];
        std::fprintf(fp, "\n%3d %4d  ", r, k);
        // p is not reset between rings, because each ring's atoms start where those of the ring
        // before end.
        for (int j = 0; j < k && p < rings.size(); ++j) std::fprintf(fp, "%2d ", rings[p++]);
    }
    std::fprintf(fp, "\n-------------------------------------\n");
}

void pratoms(FILE *fp)
{
    if (fp == nullptr || curmol == nullptr) return;
    const char *rule = "\n -------------------------------------------------------------------";
    std::fprintf(fp, "%s", rule);
    std::fprintf(fp, "\n no  | sy | st | ch | ra | la | ha | fe |     hash     | neighbours        ");
    std::fprintf(fp, "%s", rule);
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &a = curmol->at(i);
        // Codes outside the element table (pseudo atoms) print as blanks.
        const char *sym = a.sy >= 0 && a.sy < nelem ? elsym[a.sy] : "  ";
        std::fprintf(fp, "\n %2d  |%c%.2s | %2d | %2d | %2d | %2d  |", i, (a.alabel & aarom) ? '~' : ' ', sym, a.st, a.ch,
                     a.ra, a.la);
        std::fprintf(fp, "%2d | %2d | %12d | ", a.ha, a.fe, a.hash);
        for (int s = 0; s < maxnb; ++s) {
            // An empty slot is skipped rather than ending the loop, so neighbours after a gap
            // still print.
            if (a.nb[s] == 0) continue;
            const int f = a.blabel[s];
            // The aromatic flag wins over cis and trans: an aromatic bond of order 2 to atom 7
            // prints as ~=7, a cis one as c=7.
            const char mark = (f & barom) ? '~' : (f & bcis) ? 'c' : (f & btrans) ? 't' : ' ';
            std::fprintf(fp, "%c%c%d ", mark, bochar(a.bo[s]), a.nb[s]);
        }
    }
    std::fprintf(fp, "\n -------------------------------------------------------------------\n");
}

}  // namespace hx::perception
