// Edmonds' matching search: a breadth-first alternating tree from one root;
// an odd cycle (blossom) is shrunk onto its base so that the tree can pass
// through it either way round.
#include "perception/matching.h"

#include <algorithm>

namespace hx::perception {

namespace {

struct blossomtree {
    const adjlist &g;
    std::vector<int> &mate;
    std::vector<int> parent;  // tree predecessor of an inner vertex, or of a vertex inside a blossom
    std::vector<int> base;    // base of the blossom a vertex lies in
    std::vector<char> outer;  // even vertices, already queued
    std::vector<char> inblossom;
    std::vector<char> onpath;
    std::vector<int> queue;

    blossomtree(const adjlist &graph, std::vector<int> &m)
        : g(graph), mate(m), parent(g.size(), -1), base(g.size()), outer(g.size(), 0),
          inblossom(g.size(), 0), onpath(g.size(), 0)
    {
        for (size_t v = 0; v < g.size(); ++v) base[v] = static_cast<int>(v);
    }

    // Nearest common ancestor, as blossom bases, of the outer vertices a and b.
    int commonbase(int a, int b)
    {
        std::fill(onpath.begin(), onpath.end(), 0);
        for (;;) {
            a = base[a];
            onpath[a] = 1;
            if (mate[a] < 0) break;
            a = parent[mate[a]];
        }
        for (;;) {
            b = base[b];
            if (onpath[b]) return b;
            b = parent[mate[b]];
        }
    }

    // Marks the blossoms on the tree path from v down to the base b and
    // points the inner vertices on it back across the new edge.
    void markpath(int v, int b, int child)
    {
        while (base[v] != b) {
            inblossom[base[v]] = inblossom[base[mate[v]]] = 1;
            parent[v] = child;
            child = mate[v];
            v = parent[mate[v]];
        }
    }

    // The free vertex an augmenting path from root ends at, or -1.
    int search(int root)
    {
        outer[root] = 1;
        queue.push_back(root);
        for (size_t h = 0; h < queue.size(); ++h) {
            const int v = queue[h];
            for (int to : g[static_cast<size_t>(v)]) {
                if (base[v] == base[to] || mate[v] == to) continue;
                if (to == root || (mate[to] >= 0 && parent[mate[to]] >= 0)) {
                    // Both ends are outer: an odd cycle, shrunk onto its base.
                    const int b = commonbase(v, to);
                    std::fill(inblossom.begin(), inblossom.end(), 0);
                    markpath(v, b, to);
                    markpath(to, b, v);
                    for (size_t i = 0; i < g.size(); ++i) {
                        if (!inblossom[static_cast<size_t>(base[i])]) continue;
                        base[i] = b;
                        if (!outer[i]) {
                            outer[i] = 1;
                            queue.push_back(static_cast<int>(i));
                        }
                    }
                } else if (parent[to] < 0) {
                    parent[to] = v;
                    if (mate[to] < 0) return to;
                    outer[static_cast<size_t>(mate[to])] = 1;
                    queue.push_back(mate[to]);
                }
            }
        }
        return -1;
    }
};

}  // namespace

bool augment(const adjlist &g, std::vector<int> &mate, int root)
{
    if (root < 0 || static_cast<size_t>(root) >= g.size() || mate[static_cast<size_t>(root)] >= 0) return false;
    blossomtree t(g, mate);
    int v = t.search(root);
    if (v < 0) return false;
    while (v >= 0) {
        const int pv = t.parent[static_cast<size_t>(v)];
        const int next = mate[static_cast<size_t>(pv)];
        mate[static_cast<size_t>(v)] = pv;
        mate[static_cast<size_t>(pv)] = v;
        v = next;
    }
    return true;
}

}  // namespace hx::perception
