// Aromatic and antiaromatic flags of the current molecule from its rings,
// bond orders, geometry types and pi electrons.
#include "perception/aromaticity.h"

#include <set>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/bflag.h"

namespace hx::perception {

namespace {

size_t ix(int a)
{
    return static_cast<size_t>(a);
}

void prring(const char *head, const int *ra, int size)
{
    tprintf("%s", head);
    for (int i = 0; i < size; ++i) tprintf("%d-", ra[i]);
    tprintf("\n");
}

bool trig(int a)
{
    return geotyp[ix(a)] == geosp2 || npi[ix(a)] != 0;
}

}  // namespace

void aroquin()
{
    for (const ringref r : ringwalk()) {
        const int *ra = r.atoms;
        if (r.size != 6) continue;
        int j = 0, k = 0, x = 0;
        for (int i = 0; i < 6; ++i) {
            const int a = ra[i], b = ra[(i + 1) % 6];
            if (core::getbflg(a, b) & barom) ++j;
            if (core::bndord(a, b) == 2) ++k;
            if (!isatom(a)) continue;
            const atom &xa = curmol->at(a);
            for (int s = 0; s < maxnb; ++s)
                if (xa.nb[s] != 0 && xa.bo[s] == 2 && !(xa.blabel[s] & bring)) ++x;
        }
        if (j != 6 || k != 2 || x != 2) continue;
        if (trace.g) prring("INFORMATION initaro(): Nonaromatic Quinoline ring ", ra, 6);
        for (int i = 0; i < 6; ++i) {
            const int a = ra[i], b = ra[(i + 1) % 6];
            if (!isatom(a) || !isatom(b) || core::bndord(a, b) != 1) continue;
            curmol->at(a).alabel &= ~aarom;
            curmol->at(b).alabel &= ~aarom;
            clrbflag(a, b, barom);
        }
    }
}

void arohueck()
{
    // A ring is flagged at most once: on a sound ring list a flagged ring has
    // all its bonds aromatic and is skipped anyway, and a list whose ring
    // names unbonded atoms cannot keep the passes going.
    std::vector<char> done(ix(nring > 0 ? nring : 0) + 1, 0);
    for (bool flagged = true; flagged;) {
        flagged = false;
        for (const ringref r : ringwalk()) {
            const int *ra = r.atoms;
            const int size = r.size;
            if (done[ix(r.number)]) continue;
            int j = 0, n = 0, s = 0, k = 0;
            for (int i = 0; i < size; ++i) {
                const int a = ra[i], b = ra[(i + 1) % size];
                if (!isatom(a)) continue;
                const int sy = curmol->at(a).sy;
                if (sy != 6 && sy != 7 && sy != 8 && sy != 16) continue;
                const bool arom = core::getbflg(a, b) & barom;
                if (arom) ++j;
                if (!arom && core::bndord(a, b) == 2) ++n;
                s += npi[ix(a)];
                if (trig(a)) ++k;
            }
            if (j == size || k != size || s != 6) continue;
            if (!((size == 5 && j + n >= 2) || ((size == 6 || size == 7) && j + n >= 3))) continue;
            if (trace.g) prring("INFORMATION initaro(): Aromatic ring ", ra, size);
            for (int i = 0; i < size; ++i) {
                curmol->at(ra[i]).alabel |= aarom;
                core::setbflg(ra[i], ra[(i + 1) % size], barom);
            }
            done[ix(r.number)] = 1;
            flagged = true;
        }
    }
}

void aroanti()
{
    const int nat = curmol->nat;
    for (int i = 1; i <= nat; ++i) curmol->at(i).mark = 0;
    int t = 0;
    // Atoms below the start atom are marked or can never start a system, so
    // the search for the next start goes on from the last one.
    for (int s = 1; s <= nat; ++s) {
        const atom &xs = curmol->at(s);
        if (xs.mark != 0 || !(xs.alabel & aring) || !trig(s)) continue;
        ++t;
        curmol->at(s).mark = t;
        int p = npi[ix(s)];
        int h = xs.sy != 6;
        // Sweeps in ascending atom order; an atom that joins above the one
        // being expanded is expanded in the same sweep.
        std::set<int> sys{s};
        bool open = false, added = true;
        while (added && !open) {
            added = false;
            for (auto it = sys.begin(); it != sys.end() && !open; ++it) {
                const atom &x = curmol->at(*it);
                for (int j = 0; j < maxnb; ++j) {
                    const int b = x.nb[j];
                    if (b == 0 || !(x.blabel[j] & bring) || !isatom(b)) continue;
                    atom &y = curmol->at(b);
                    if (y.mark == t) continue;
                    if (y.mark != 0 || !trig(b)) {
                        open = true;
                        break;
                    }
                    if (!(y.alabel & aring)) continue;
                    y.mark = t;
                    p += npi[ix(b)];
                    h += y.sy != 6;
                    sys.insert(b);
                    added = true;
                }
            }
        }
        if (open || h >= 2 || p <= 4 || p >= 17 || p % 4 != 0) continue;
        if (trace.g) tprintf("INFORMATION initaro(): Antiaromatic system encountered: %d pi e-\n", p);
        for (int a : sys) {
            atom &x = curmol->at(a);
            x.alabel |= aanti;
            for (int j = 0; j < maxnb; ++j)
                if (isatom(x.nb[j]) && curmol->at(x.nb[j]).mark == t) x.blabel[j] |= banti;
        }
    }
}

void initaro()
{
    if (curmol == nullptr) return;
    const size_t n = ix(curmol->nat) + 1;
    if (geotyp.size() < n) geotyp.resize(n, 0);
    if (npi.size() < n) npi.resize(n, 0);
    aroquin();
    arohueck();
    aroanti();
}

}  // namespace hx::perception
