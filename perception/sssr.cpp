// The fall-back ring search: the union of all rings is cut out of a copy of
// the molecule, every pair of ring bonds at an atom is closed over the
// shortest path, and the shortest candidates that cover the ring space are
// kept.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <unordered_set>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/trace.h"
#include "perception/cyclespace.h"
#include "perception/ringperception.h"

namespace hx::perception {

namespace {

std::time_t t0elapsec = 0;

struct ringcand {
    std::vector<int> atoms;  // cyclic order
    float weight;            // mean extended connectivity
};

bool valid(const mol *m, int a)
{
    return a >= 1 && a <= m->nat;
}

float meanweight(const std::vector<int> &atoms, const std::vector<float> &ec)
{
    float sum = 0.0f;
    for (int a : atoms) sum += static_cast<size_t>(a) < ec.size() ? ec[static_cast<size_t>(a)] : 0.0f;
    return sum / static_cast<float>(atoms.size());
}

// Sorted by size, then by weight from high to low; a newcomer goes before
// the first candidate of its size whose weight is not above its own.
void insertcand(std::vector<ringcand> &list, ringcand c)
{
    const size_t k = c.atoms.size();
    auto at = std::partition_point(list.begin(), list.end(), [&](const ringcand &x) {
        return x.atoms.size() < k || (x.atoms.size() == k && x.weight > c.weight);
    });
    list.insert(at, std::move(c));
}

std::vector<uint32_t> candbits(const ringcand &c, const bondindex &bx)
{
    std::vector<uint32_t> v(static_cast<size_t>((bx.count + 31) / 32), 0u);
    const size_t k = c.atoms.size();
    for (size_t j = 0; j < k; ++j) {
        const int e = bx.find(c.atoms[j], c.atoms[(j + 1) % k]);
        if (e >= 0) v[static_cast<size_t>(e >> 5)] |= 1u << (e & 31);
    }
    return v;
}

// The first independent candidates in list order, up to R of them.
std::vector<size_t> greedybasis(const std::vector<ringcand> &list, int R, const bondindex &bx)
{
    std::vector<size_t> pick;
    ringspan span(bx.count);
    std::vector<int> b;
    for (size_t c = 0; c < list.size() && static_cast<int>(pick.size()) < R; ++c) {
        const std::vector<int> &a = list[c].atoms;
        b.clear();
        for (size_t j = 0; j < a.size(); ++j) {
            const int e = bx.find(a[j], a[(j + 1) % a.size()]);
            if (e >= 0) b.push_back(e);
        }
        std::sort(b.begin(), b.end());
        b.erase(std::unique(b.begin(), b.end()), b.end());
        if (span.add(b.data(), b.size())) pick.push_back(c);
    }
    return pick;
}

}  // namespace

int elapsec(int flag)
{
    if (flag == 0) {
        t0elapsec = std::time(nullptr);
        return 0;
    }
    return static_cast<int>(std::difftime(std::time(nullptr), t0elapsec));
}

std::vector<int> bfspath(int target, int start)
{
    const mol *m = curmol;
    if (m == nullptr || !valid(m, target) || !valid(m, start)) return {};
    if (target == start) return {0};
    // parent 0: in no level yet.
    std::vector<int> parent(static_cast<size_t>(m->nat) + 1, 0);
    std::vector<int> queue{start};
    parent[static_cast<size_t>(start)] = start;
    bool found = false;
    for (size_t q = 0; q < queue.size() && !found; ++q) {
        const int x = queue[q];
        for (int s = 0; s < maxnb && !found; ++s) {
            const int y = m->at(x).nb[s];
            if (!valid(m, y) || parent[static_cast<size_t>(y)] != 0) continue;
            parent[static_cast<size_t>(y)] = x;
            queue.push_back(y);
            found = y == target;
        }
    }
    if (!found) return {};
    std::vector<int> path{0};
    for (int a = parent[static_cast<size_t>(target)]; a != start; a = parent[static_cast<size_t>(a)]) path.push_back(a);
    path[0] = static_cast<int>(path.size()) - 1;
    return path;
}

namespace {

// Spanning forest of work by sweeps in atom order; the bonds left over close
// rings. Leaves every mark cleared.
std::vector<bondrow> closurebonds(mol *work)
{
    const int nat = work->nat;
    auto A = [work](int a) -> atom & { return work->at(a); };
    std::vector<char> tree(static_cast<size_t>(nat) * maxnb, 0);
    for (int a = 1; a <= nat; ++a) A(a).mark = 0;
    for (int first = 1; first <= nat; ++first) {
        if (A(first).mark) continue;
        A(first).mark = 1;
        for (bool more = true; more;) {
            more = false;
            // Atoms below first belong to finished parts: the sweep starts at first.
            for (int i = first; i <= nat; ++i) {
                if (!A(i).mark) continue;
                for (int s = 0; s < maxnb; ++s) {
                    const int j = A(i).nb[s];
                    if (!valid(work, j) || A(j).mark) continue;
                    A(j).mark = 1;
                    tree[static_cast<size_t>(i - 1) * maxnb + static_cast<size_t>(s)] = 1;
                    const int t = slotof(A(j), i);
                    if (t >= 0) tree[static_cast<size_t>(j - 1) * maxnb + static_cast<size_t>(t)] = 1;
                    more = true;
                }
            }
        }
    }
    std::vector<bondrow> closures;
    for (int a = 1; a <= nat; ++a) {
        A(a).mark = 0;
        for (int s = 0; s < maxnb; ++s) {
            const int b = A(a).nb[s];
            if (b > a && valid(work, b) && !tree[static_cast<size_t>(a - 1) * maxnb + static_cast<size_t>(s)])
                closures.push_back({a, b, A(a).bo[s]});
        }
    }
    return closures;
}

// Cuts work (the current molecule) down to the union of its rings: the atoms
// on the tree path of every closure. Returns the atoms kept.
int ringunion(mol *work, const std::vector<bondrow> &closures)
{
    const int nat = work->nat;
    auto A = [work](int a) -> atom & { return work->at(a); };
    for (const bondrow &c : closures) delbond(c.a, c.b);
    for (const bondrow &c : closures) {
        A(c.a).mark = 1;
        A(c.b).mark = 1;
        const std::vector<int> path = bfspath(c.a, c.b);
        for (size_t k = 1; k < path.size(); ++k) A(path[k]).mark = 1;
    }
    for (const bondrow &c : closures) core::setbond(c.a, c.b, c.bo);
    // Remove every other atom at once (rmatom on each, in one pass).
    std::vector<int> newnum(static_cast<size_t>(nat) + 1, 0);
    int kept = 0;
    for (int a = 1; a <= nat; ++a)
        if (A(a).mark) newnum[static_cast<size_t>(a)] = ++kept;
    for (int a = 1; a <= nat; ++a) {
        if (!A(a).mark) continue;
        atom x = A(a);
        for (int s = 0; s < maxnb; ++s) x.nb[s] = valid(work, x.nb[s]) ? newnum[static_cast<size_t>(x.nb[s])] : 0;
        x.mark = 0;
        A(newnum[static_cast<size_t>(a)]) = x;
    }
    for (int a = kept + 1; a <= nat; ++a) A(a) = atom{};
    work->nat = kept;
    return kept;
}

// Candidates: the shortest ring through each pair of bonds at an atom that
// no candidate holds yet, in list order, weighted by ec.
std::vector<ringcand> paircands(mol *work, const std::vector<float> &ec)
{
    const int kept = work->nat;
    auto A = [work](int a) -> atom & { return work->at(a); };
    std::vector<ringcand> cands;
    std::unordered_set<uint64_t> angles;
    const uint64_t base = static_cast<uint64_t>(kept) + 1;
    auto angle = [base](int i, int x, int y) {
        if (x > y) std::swap(x, y);
        return (static_cast<uint64_t>(i) * base + static_cast<uint64_t>(x)) * base + static_cast<uint64_t>(y);
    };
    for (int i = 1; i <= kept; ++i) {
        if (core::nconn(i) <= 1) continue;
        std::vector<int> nbs;
        for (int s = 0; s < maxnb; ++s) {
            const int b = A(i).nb[s];
            if (valid(work, b) && std::find(nbs.begin(), nbs.end(), b) == nbs.end()) nbs.push_back(b);
        }
        for (size_t j = 0; j < nbs.size(); ++j)
            for (size_t k = j + 1; k < nbs.size(); ++k) {
                const int x = std::min(nbs[j], nbs[k]), y = std::max(nbs[j], nbs[k]);
                if (angles.count(angle(i, x, y))) continue;
                std::vector<bondrow> cut{{i, x, core::bndord(i, x)}, {i, y, core::bndord(i, y)}};
                delbond(i, x);
                delbond(i, y);
                ringcand c;
                for (;;) {
                    const std::vector<int> path = bfspath(y, x);
                    if (path.empty()) break;
                    int z = 0;
                    for (size_t t = 1; t < path.size() && z == 0; ++t)
                        if (core::bndord(path[t], i) != 0) z = path[t];
                    if (z == 0) {
                        c.atoms = {x, i, y};
                        c.atoms.insert(c.atoms.end(), path.begin() + 1, path.end());
                        break;
                    }
                    int s = 0;
                    while (s < maxnb && (A(z).nb[s] == 0 || A(z).nb[s] == i)) ++s;
                    if (s == maxnb) break;
                    cut.push_back({z, A(z).nb[s], A(z).bo[s]});
                    delbond(z, A(z).nb[s]);
                }
                for (const bondrow &b : cut) core::setbond(b.a, b.b, b.bo);
                if (c.atoms.empty()) continue;
                const size_t n = c.atoms.size();
                for (size_t t = 0; t < n; ++t)
                    angles.insert(angle(c.atoms[t], c.atoms[(t + n - 1) % n], c.atoms[(t + 1) % n]));
                c.weight = meanweight(c.atoms, ec);
                insertcand(cands, std::move(c));
            }
    }
    return cands;
}

size_t atomsum(const std::vector<ringcand> &list, const std::vector<size_t> &pick)
{
    size_t sum = 0;
    for (size_t c : pick) sum += list[c].atoms.size();
    return sum;
}

// Drops, from the largest down, candidates whose bonds all lie in others
// while more than R are left. Neither what the dropping keeps nor the
// shortest rings through each pair of bonds at an atom need be a smallest
// ring set; which larger ring slips in depends on the atom order. So what is
// kept stands when it is R independent rings as small in sum as the smallest
// independent rings among the candidates and the cycles of the search trees
// from every atom (which hold a smallest set); otherwise the shortest
// independent candidates if they are that small, else those smallest rings.
// A count left other than R (said under the warning switch) stands as it
// is.
void reducecands(std::vector<ringcand> &cands, int R, const std::vector<float> &ec)
{
    bondindex bx;
    bx.build();
    std::vector<int> uses(static_cast<size_t>(bx.count), 0);
    std::vector<std::vector<int>> cb(cands.size());
    for (size_t c = 0; c < cands.size(); ++c) {
        const size_t n = cands[c].atoms.size();
        for (size_t t = 0; t < n; ++t) {
            const int e = bx.find(cands[c].atoms[t], cands[c].atoms[(t + 1) % n]);
            if (e >= 0) cb[c].push_back(e);
        }
        for (int e : cb[c]) ++uses[static_cast<size_t>(e)];
    }
    std::vector<char> keep(cands.size(), 1);
    int left = static_cast<int>(cands.size());
    for (size_t c = cands.size(); c-- > 0 && left > R;) {
        bool spare = true;
        for (int e : cb[c]) spare = spare && uses[static_cast<size_t>(e)] >= 2;
        if (!spare) continue;
        for (int e : cb[c]) --uses[static_cast<size_t>(e)];
        keep[c] = 0;
        --left;
    }
    if (left != R && trace.wrn) tprintf("\nWARNING sssr(): Bad ring number found: %d (SSSR: %d)\n", left, R);

    std::vector<size_t> pick;
    for (size_t c = 0; c < cands.size(); ++c)
        if (keep[c]) pick.push_back(c);
    if (left != R) {
        // A count other than the closures' is known only from a bond listed
        // on one side. With more, each candidate left holds a bond that no
        // other holds, so they are independent rings of the bonds as listed;
        // with fewer, the union cut out for the search already lacks the
        // rings they miss. Either way they stand as they are.
        std::vector<ringcand> kept;
        for (size_t c : pick) kept.push_back(std::move(cands[c]));
        cands = std::move(kept);
        return;
    }
    bool basis = true;
    {
        gf2span span(bx.count);
        for (size_t c : pick) basis = basis && span.add(candbits(cands[c], bx));
    }
    std::vector<size_t> first;  // the shortest independent candidates
    if (!basis) first = greedybasis(cands, R, bx);
    const std::vector<size_t> &given = basis ? pick : first;
    // The cycles of the search trees no larger than the largest ring given
    // hold a smallest set when the rings given are a basis; else all of them.
    int largest = 0;
    if (static_cast<int>(given.size()) == R)
        for (size_t c : given) largest = std::max(largest, static_cast<int>(cands[c].atoms.size()));
    std::vector<ringcand> all = cands;
    for (std::vector<int> &atoms : shortcycles(largest)) {
        const float w = meanweight(atoms, ec);
        insertcand(all, ringcand{std::move(atoms), w});
    }
    const std::vector<size_t> least = greedybasis(all, R, bx);
    const size_t smallest = atomsum(all, least);
    auto enough = [&](const std::vector<size_t> &p) {
        return static_cast<int>(p.size()) == R && atomsum(cands, p) == smallest;
    };
    if (!basis || !enough(pick)) {
        if (basis) first = greedybasis(cands, R, bx);
        if (enough(first) || first.size() > least.size()) {
            pick = std::move(first);
        } else {
            cands = std::move(all);
            pick = least;
        }
    }
    std::vector<ringcand> chosen;
    for (size_t c : pick) chosen.push_back(std::move(cands[c]));
    cands = std::move(chosen);
}

// The ring list, sized exactly; atoms by their labels, the numbers in the
// whole molecule.
void writelist(const mol *work, const std::vector<ringcand> &cands)
{
    nring = static_cast<int>(cands.size());
    if (nring == 0) return;
    size_t total = 1 + cands.size();
    for (const ringcand &c : cands) total += c.atoms.size();
    rings.assign(total, 0);
    rings[0] = static_cast<int>(total);
    size_t p = 1 + cands.size();
    for (size_t r = 0; r < cands.size(); ++r) {
        rings[r + 1] = static_cast<int>(cands[r].atoms.size());
        for (int a : cands[r].atoms) rings[p++] = work->at(a).la;
    }
}

}  // namespace

void sssr(int full)
{
    const bool timing = trace.c && (trace.r || trace.l);
    if (timing) elapsec(0);
    rings.clear();
    nring = 0;
    mol *orig = curmol;
    if (orig == nullptr || orig->nat <= 2) return;

    mol *work = core::newmol(orig->nat);
    core::copymol(work, orig);
    std::vector<bondrow> savebonds;
    savebonds.swap(bonds);
    const int savenbond = nbond;
    bondlist2();
    curmol = work;
    core::setlabel();

    const std::vector<bondrow> closures = closurebonds(work);
    const int R = static_cast<int>(closures.size());
    std::vector<ringcand> cands;
    if (R > 0) {
        ringunion(work, closures);
        const std::vector<float> ec = core::extconn();
        cands = paircands(work, ec);
        if (full) reducecands(cands, R, ec);
    }
    writelist(work, cands);

    curmol = orig;
    core::freemol(work);
    bonds.swap(savebonds);
    nbond = savenbond;
    if (timing) tprintf("INFORMATION sssr(): Elapsed time %d sec\n", elapsec(1));
}

}  // namespace hx::perception
