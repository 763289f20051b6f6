// The PDB writer: one entry per record with its header lines, an atom line
// per atom, CONECT lines and END; or, for a fragment database of the Ludi
// program, a title line and the atom lines alone.
#include <cstdio>

#include "core/callstate.h"
#include "core/ctquery.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/progword.h"
#include "formats/ctxwrite.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/modelformats.h"

namespace hx::modelformats {

namespace {

constexpr int ludimaxatoms = 50;  // atoms a Ludi fragment should not exceed
constexpr unsigned long ludilabels = 62UL * 62UL * 62UL;
constexpr char ludidigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int maxserial = 99999;  // the five columns of an atom serial number
constexpr int conectpartners = 4;  // bonded atoms a CONECT line holds
constexpr int minresno = -999, maxresno = 9999;  // the four columns of the residue number
constexpr int maxcharge = 9;                     // a charge is one digit and its sign
constexpr int maxludiatoms = 9999;               // the four columns of the Ludi title's atom count
constexpr int pdbrescols = 3;                    // the columns of the residue name

// The fields a value could overflow besides the atom numbers and the
// coordinates; a field that does not fit would shift the columns after it.
bool fieldsfit()
{
    if (wresno < minresno || wresno > maxresno)
        return refuse("wpdb", "Residue number %d does not fit into the atom lines", wresno);
    if (wludi && curmol->nat > maxludiatoms)
        return refuse("wpdb", "%d atoms do not fit into the Ludi title line", curmol->nat);
    for (int i = 1; i <= curmol->nat; ++i) {
        const int ch = curmol->at(i).ch;
        if (ch < -maxcharge || ch > maxcharge)
            return refuse("wpdb", "Charge %d of atom %d does not fit into the atom line", ch, i);
    }
    return true;
}

}  // namespace

const char *ludilab(unsigned long r)
{
    static char buf[4];
    if (r > 0) r -= 1;
    if (r >= ludilabels) {
        tprintf("ERROR wpdb(): Ludi label overflow (max. %lu records)\n", ludilabels);
        r %= ludilabels;
    }
    buf[0] = ludidigits[r / (62 * 62)];
    buf[1] = ludidigits[r / 62 % 62];
    buf[2] = ludidigits[r % 62];
    buf[3] = '\0';
    return buf;
}

void wpdb(int)
{
    if (!has3d("wpdb")) return;
    const int n = curmol->nat;
    if (wludi && n > ludimaxatoms) tprintf("WARNING wpdb(): More than %d atoms\n", ludimaxatoms);
    const char *label = curmol->name;
    if (wludilab) {
        label = ludilab(ludirec);
        tprintf("INFORMATION wpdb(): Ludi label %s generated\n", label);
    }
    // The "%8.3f" columns of the coordinates.
    if (!columnsfit("wpdb", maxserial, -999.9995, 9999.9995) || !fieldsfit()) return;
    // Atoms are named by their positions, as every other writer names them
    // after its typing set-up: a model joined from its fragments, or read
    // in another order, may come with other labels.
    core::setlabel();
    namewarn("wpdb", pdbrescols);
    if (wludi) {
        bprintf("%-3.3s%4d  %-70.70s\n", label, n, curmol->name);
    } else {
        char date[formats::shortdatelen];
        formats::shortdate(date);
        bprintf("HEADER    %-40.40s%-9.9s   %-4.4s\n", "UNK", date, "1UNK");
        if (curmol->name[0] != '\0') bprintf("COMPND    %-60.60s\n", curmol->name);
        char stamp[sizeof core::progname + 64];
        std::snprintf(stamp, sizeof stamp, "%s %4.2f %04d  %-10.10s", core::progname, static_cast<double>(version),
                      build, versdate);
        bprintf("REMARK %3d %-59.59s\n", 1, stamp);
    }
    const char *record = !whetatm || wludi ? "ATOM  " : "HETATM";
    for (int i = 1; i <= n; ++i) {
        const vec3 &c = xyz[static_cast<size_t>(i - 1)];
        // The element in columns 77-78 as well, since kept names need not
        // show it, and a formal charge in 79-80.
        const int ch = curmol->at(i).ch;
        char charge[3] = "";
        if (ch != 0) {
            charge[0] = static_cast<char>('0' + (ch < 0 ? -ch : ch));
            charge[1] = ch < 0 ? '-' : '+';
        }
        bprintf("%s%5d %4.4s %3.3s  %4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s%s\n", record, i, pdbname(i), wresnam,
                wresno, c[0], c[1], c[2], 1.0, 20.0, pdbelement(i), charge);
    }
    if (wludi) return;
    if (!wnoconect)
        for (int i = 1; i <= n; ++i) {
            // At most four partners a line, as readers take them; an atom
            // with more goes on in a line of its own.
            char line[6 + 5 * (1 + conectpartners) + 2];
            int len = 0, partners = 0;
            for (int k = 0; k < maxnb; ++k) {
                const int b = curmol->at(i).nb[k];
                if (b == 0) continue;
                if (partners % conectpartners == 0 && partners > 0) {
                    bprintf("%s\n", line);
                    len = 0;
                }
                if (len == 0) len = std::snprintf(line, sizeof line, "CONECT%5d", i);
                len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "%5d", b);
                ++partners;
            }
            if (len == 0) std::snprintf(line, sizeof line, "CONECT%5d", i);
            bprintf("%s\n", line);
        }
    bprintf("END\n");
}

}  // namespace hx::modelformats
