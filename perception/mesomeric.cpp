// Mesomeric charge normalisation over the pi systems of the current
// molecule: a depth-first search for alternating paths from lone-pair atoms
// on a private copy, so the molecule itself keeps its charges and bonds.
#include "perception/mesomeric.h"

#include <cstdlib>
#include <vector>

#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/geometry.h"

namespace hx::perception {

namespace {

// Searches of fused pi systems can branch without end in practice: the whole
// normalisation stops searching after this many steps.
constexpr long mesosteps = 2000000;

bool realnb(int b)
{
    return isatom(b) && curmol->at(b).sy >= 0 && curmol->at(b).sy < nelem;
}

size_t ix(int a)
{
    return static_cast<size_t>(a);
}

void setorder(int a, int b, int order)
{
    atom &xa = curmol->at(a);
    atom &xb = curmol->at(b);
    if (int j = slotof(xa, b); j >= 0) xa.bo[j] = order;
    if (int j = slotof(xb, a); j >= 0) xb.bo[j] = order;
}

const char *bondsign(int a, int b)
{
    const atom &x = curmol->at(a);
    const int j = slotof(x, b);
    if (j < 0) return " ";
    return x.bo[j] == 2 ? "=" : "-";
}

// State of one normalisation.
std::vector<int> pstate;  // pi state per atom
std::vector<int> path;    // source first, current end last
bool applied = false;
long steps = 0;

// Applies the path that ends at its last atom when the charges allow it;
// t is the order of the bond by which the end was reached.
void mesoset(int t)
{
    const int s = path.front(), g = path.back();
    atom &xs = curmol->at(s);
    atom &xg = curmol->at(g);
    const int before = std::abs(xs.ch) + std::abs(xg.ch);
    const int after = std::abs(xs.ch + 1) + std::abs(xg.ch - 1);
    if (!(after < before || (after == before && t == 1))) return;
    if (trace.x) {
        tprintf("INFORMATION meso(): Reset path: ");
        tprintf("source %d goal %d: ", s, g);
        for (size_t i = 0; i < path.size(); ++i) {
            const int next = i + 1 < path.size() ? path[i + 1] : s;
            tprintf("%d%s", path[i], bondsign(path[i], next));
        }
        tprintf("\n");
    }
    xs.fe -= 2;
    pstate[ix(s)] = 1;
    xs.ch += 1;
    if (t == 2) {
        pstate[ix(g)] = 2;
        xg.fe += 2;
    } else {
        pstate[ix(g)] = 1;
    }
    xg.ch -= 1;
    for (size_t i = 0; i + 1 < path.size(); ++i) setorder(path[i], path[i + 1], i % 2 == 0 ? 2 : 1);
    applied = true;
}

// Depth-first search from source s over bonds alternating single, double,
// ...; every atom where no continuation succeeds is a path end. The search
// keeps its frames on the heap so that long conjugated chains cannot
// exhaust the stack.
struct frame {
    int a;      // atom
    int t;      // order of the bond by which a was reached
    int j;      // next neighbour slot
    int count;  // successful path ends below a
};

int mesopath(int s)
{
    std::vector<frame> stack{{s, 2, 0, 0}};
    path.assign(1, s);
    curmol->at(s).mark = 1;
    int total = 0;
    while (!stack.empty()) {
        frame &f = stack.back();
        if (f.j < maxnb && steps < mesosteps) {
            const atom &x = curmol->at(f.a);
            const int j = f.j++;
            const int b = x.nb[j];
            if (b == 0 || !realnb(b) || curmol->at(b).mark || pstate[ix(b)] == 2 || pinum[ix(b)] != pinum[ix(f.a)])
                continue;
            const int order = x.bo[j];
            if (!((f.t == 2 && order == 1) || (f.t == 1 && order == 2))) continue;
            ++steps;
            curmol->at(b).mark = 1;
            path.push_back(b);
            stack.push_back({b, order, 0, 0});
            continue;
        }
        const frame done = f;
        if (done.a != s && done.count == 0 && steps < mesosteps) {
            const atom &x = curmol->at(done.a);
            if (done.t == 2) {
                if (valstate(x.sy, valsumh(done.a) - 1, x.fe + 2)) {
                    mesoset(2);
                    stack.back().count = 1;
                }
            } else if (valstate(x.sy, valsumh(done.a) + 1, x.fe)) {
                mesoset(1);
                stack.back().count += 1;
            }
        }
        const int count = stack.back().count;
        curmol->at(done.a).mark = 0;
        stack.pop_back();
        path.pop_back();
        if (stack.empty())
            total = count;
        else
            stack.back().count += count;
    }
    return total;
}

// One pass over all lone-pair atoms that could give their pair away.
void mesosweep()
{
    for (int s = 1; s <= curmol->nat && steps < mesosteps; ++s) {
        const atom &x = curmol->at(s);
        if (x.fe <= 1 || pstate[ix(s)] != 2 || !valstate(x.sy, valsumh(s) + 1, x.fe - 2)) continue;
        mesopath(s);
    }
}

}  // namespace

int valsumh(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    int s = x.ha;
    for (int j = 0; j < maxnb; ++j)
        if (x.nb[j] != 0 && realnb(x.nb[j])) s += x.bo[j];
    return s;
}

void meso()
{
    if (curmol == nullptr) return;
    const size_t n = ix(curmol->nat) + 1;
    if (npi.size() < n) npi.resize(n, 0);
    if (pinum.size() < n) pinum.resize(n, 0);
    if (picontr.size() < n) picontr.resize(n, {0, 0, 0});

    mol *const saved = curmol;
    curmol = core::dupmol(saved);
    pstate.assign(n, 0);
    for (size_t i = 1; i < n; ++i) pstate[i] = npi[i];
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).mark = 0;
    steps = 0;
    // Every applied path lowers the total charge or, at equal charge, the
    // number of lone-pair atoms, so the sweeps come to an end.
    do {
        applied = false;
        mesosweep();
    } while (applied && steps < mesosteps);

    for (size_t i = 1; i < n; ++i) {
        picontr[i] = {0, 0, 0};
        if (pinum[i] != 0 && pstate[i] >= 0 && pstate[i] <= 2) picontr[i][ix(pstate[i])] = 1;
    }
    core::freemol(curmol);
    curmol = saved;
    path.clear();
    pstate.clear();
}

}  // namespace hx::perception
