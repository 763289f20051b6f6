/*
 * Searches a bonded path between two atoms depth first, steered by distances to the target, and
 * adds angle, ring-bond and neighbour helpers and a pseudo-random generator. Both path searches
 * try candidates in the same order; one reads bonds and distances from a matrix, the other from
 * curmol and a distance object. The generator keeps one state for all callers, so a repeatable run
 * calls fseed first and then draws in the same order.
 */
#include "builder/pathtools.h"

#include <algorithm>
#include <cstring>

#include "core/ctquery.h"
#include "core/mol.h"

namespace hx::builder {

namespace {

// Next atom after c towards b among c's unvisited bonded atoms: one at
// distance r beyond h, else the nearest farther than r.
int pathnext(int c, int b, int h, int r, const std::vector<int> &m, int n, const std::vector<char> &seen)
{
    auto at = [&](int i, int j) { return m[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)]; };
    int best = 0;
    for (int col = 1; col <= n; col++) {
        if (seen[static_cast<size_t>(col)] || at(c, col) != 1) continue;
        int d = at(col, b);
        // After a back step, h and r are the abandoned atom and its distance, so siblings come by
        // distance, then by number: after atom 5 at distance 3, atom 7 at distance 3 precedes atom
        // 2 at distance 4.
        if (d == r && col > h) return col;
        if (d > r && (best == 0 || d < at(best, b))) best = col;
    }
    return best;
}

}  // namespace

std::optional<std::vector<int>> fndpath(int a, int b, const std::vector<int> &m, int n)
{
    // Ends outside the matrix, or a path from an atom to itself, do not exist.
    if (n < 1 || a < 1 || a > n || b < 1 || b > n || a == b) return std::nullopt;
    if (m.size() < static_cast<size_t>(n) * static_cast<size_t>(n)) return std::nullopt;
    auto at = [&](int i, int j) { return m[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)]; };
    // Marks survive back steps, so each atom enters the stack at most once and the search must
    // end.
    std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
    std::vector<int> stack{a};
    seen[static_cast<size_t>(a)] = 1;
    int c = a;
    for (;;) {
        if (at(c, b) == 1) {
            // The stack starts with a and never holds b. On a chain 1-2-3-4 searched from 4 to 1
            // it is 4, 3, 2; dropping the first leaves 3, 2, which is reversed to 2, 3.
            std::vector<int> path(stack.begin() + 1, stack.end());
            if (b < a) std::reverse(path.begin(), path.end());
            return path;
        }
        int x = pathnext(c, b, 0, 0, m, n, seen);
        // Back steps until an atom below the top offers a replacement.
        while (x == 0) {
            if (c == a) return std::nullopt;
            int h = c, r = at(h, b);
            stack.pop_back();
            c = stack.back();
            x = pathnext(c, b, h, r, m, n, seen);
        }
        stack.push_back(x);
        seen[static_cast<size_t>(x)] = 1;
        c = x;
    }
}

std::optional<std::vector<int>> fndpath(int a, int b, perception::topdists &d)
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n < 1 || a < 1 || a > n || b < 1 || b > n || a == b) return std::nullopt;
    // The matrix's row of an atom holds 1 exactly at its neighbours, and its
    // entries towards b are the distances from b.
    auto bonded = [&](int c) {
        std::vector<int> nb;
        for (int x : curmol->at(c).nb)
            if (x >= 1 && x <= n && x != c) nb.push_back(x);
        // The ascending order lets next return the first match above h, as the column scan of the
        // matrix search does.
        std::sort(nb.begin(), nb.end());
        nb.erase(std::unique(nb.begin(), nb.end()), nb.end());
        return nb;
    };
    auto tob = [&](int x) { return d.of(b, x); };
    std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
    auto next = [&](int c, int h, int r) {
        int best = 0;
        for (int col : bonded(c)) {
            if (seen[static_cast<size_t>(col)]) continue;
            const int dc = tob(col);
            if (dc == r && col > h) return col;
            if (dc > r && (best == 0 || dc < tob(best))) best = col;
        }
        return best;
    };
    std::vector<int> stack{a};
    seen[static_cast<size_t>(a)] = 1;
    int c = a;
    for (;;) {
        if (tob(c) == 1) {
            std::vector<int> path(stack.begin() + 1, stack.end());
            if (b < a) std::reverse(path.begin(), path.end());
            return path;
        }
        int x = next(c, 0, 0);
        while (x == 0) {
            if (c == a) return std::nullopt;
            int h = c, r = tob(h);
            stack.pop_back();
            c = stack.back();
            x = next(c, h, r);
        }
        stack.push_back(x);
        seen[static_cast<size_t>(x)] = 1;
        c = x;
    }
}

int normdeg(int deg)
{
    // The result of adding or subtracting 360 one step at a time.
    long long d = deg;
    // Both ends are kept: 540 takes (540 - 180 + 359) / 360 = 1 step to 180, and -181 becomes 179.
    // The wider type keeps these sums from overflowing near the limits of int.
    if (d < -180) d += 360 * ((-180 - d + 359) / 360);
    if (d > 180) d -= 360 * ((d - 180 + 359) / 360);
    return static_cast<int>(d);
}

int isrbond(int a, int b)
{
    return (core::getbflg(a, b) & bring) != 0 ? 1 : 0;
}

// Callers must not pass b as 0, which would match an empty slot.
static bool bonded(const atom &x, int b)
{
    for (int k = 0; k < maxnb; k++)
        if (x.nb[k] == b) return true;
    return false;
}

int toprel(int a, int b, int c)
{
    if (!isatom(a) || !isatom(c)) return 0;
    const atom &x = curmol->at(a);
    // A direct bond wins over a shared neighbour, so a three-membered ring gives 3.
    if (bonded(x, c)) return 3;
    const atom &z = curmol->at(c);
    for (int k = 0; k < maxnb; k++) {
        int y = x.nb[k];
        if (y != 0 && y != b && bonded(z, y)) return 4;
    }
    return 0;
}

int comnbr(int a, int b)
{
    if (!isatom(a) || !isatom(b)) return 0;
    const atom &x = curmol->at(a), &z = curmol->at(b);
    for (int k = 0; k < maxnb; k++)
        if (x.nb[k] != 0 && bonded(z, x.nb[k])) return 3;
    return 0;
}

static uint32_t randstate = randseed;

double frand()
{
    // The product wraps modulo 2^32, and bits 16 to 30 give 0 to 32767. From seed 2677 the state
    // becomes 575443812, the bits 8780 and the result about 0.268.
    randstate = randstate * 214013u + 2531011u;
    return static_cast<double>((randstate >> 16) & 0x7fffu) / 32767.0;
}

void fseed(uint32_t seed)
{
    randstate = seed;
}

}  // namespace hx::builder
